#pragma once
// How a step of the installation, and with its last step the whole
// installation, ended. The window turns each value into its messages; the
// steps themselves show nothing.
enum class InstallResult {
    Succeeded,
    NotGameFolder,              // the game folder's marker cannot be opened
    AnotherInstallationRuns,    // another installer holds the game folder's lock
    ReplacementFolderInTheWay,  // a folder under the replacement folder's name cannot be set aside
    ArchiveUnreadable,          // the archive cannot be opened or its directory read
    EntryNameRefused,           // an entry's name would be written outside the game folder or under another name
    EntryNotExtracted,          // an entry ends short of its recorded size, fails its checksum, or cannot be written
    FileInUse,                  // another program (the game) holds a file the installation must replace or rebuild
    NoRoom,                     // the disk has no room for what the installation writes
    NextEntryUnreachable,       // the archive cannot move on to its next entry
    RepackerChanged,            // the extracted repacker's file is no longer what the archive holds
    RepackerNotStarted,         // the extracted repacker did not start
    RepackFailed,               // the repacker ran and reported a failure, or not every file done
    DescriptionDamaged,         // the payload's description is not what qimbal-pack writes
    FolderNotWritable,          // no file can be made in the game folder (read-only, or no right to write there)
    PathTooLong,                // the game folder's path leaves no room for the repacker's paths
};
