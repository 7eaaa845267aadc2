#pragma once
// How a step of the installation, and with its last step the whole
// installation, ended. The window turns each value into its messages; the
// steps themselves show nothing.
enum class InstallResult {
    Succeeded,
    NotGameFolder,              // the game folder's marker cannot be opened
    AnotherInstallationRuns,    // another installer holds the game folder's lock
    ReplacementFolderInTheWay,  // a folder under the replacement folder's name cannot be set aside
    ArchiveUnreadable,          // the archive file cannot be opened or its directory read
    EntryNotExtracted,          // an entry cannot be read whole, fails its checksum, or cannot be written
    NextEntryUnreachable,       // the archive cannot move on to its next entry
    RepackerNotStarted,         // the extracted repacker did not start
    RepackFailed,               // the repacker ran and reported a failure
};
