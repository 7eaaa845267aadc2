/*
 * Turns PNG files found in the replacement folder into the DDS files of their textures. The run
 * opens the asset file and walks its planned textures; for each one with a PNG it reads the
 * texture's header, converts the picture and hands the bytes to the sink. A PNG that cannot be
 * taken is counted and the walk goes on, while a failure of the asset file or the folder ends the
 * run at once.
 */
#include "ImagesProgram.h"

#include "AssetPaths.h"
#include "DerivedFiles.h"
#include "FileSystem.h"
#include "FolderSink.h"
#include "TextureCodec.h"
#include "TextureFiles.h"
#include "WholeFile.h"

#include <cstdio>

namespace {
int Fail(const Failure& failure) {
    std::fprintf(stderr, "ostrak-export: %s\n", failure.Text().GetString());
    return 1;
}

struct ApplyCounts {
    unsigned written = 0;
    unsigned refused = 0;
};

void Refuse(const CStringA& pngPath, const CStringA& cause, ApplyCounts& counts) {
    std::fprintf(stderr, "ostrak-export: %s: refused: %s\n", pngPath.GetString(), cause.GetString());
    ++counts.refused;
}

// One texture's PNG, where the folder holds one. False only when the asset
// file or the folder failed; a PNG that cannot be taken is counted refused.
bool ApplyOne(CFile& assetFile, const ObjectPlan& plan, const ExportCommand& command, FolderSink& sink,
              ApplyCounts& counts, Failure& failure) {
    const CStringA pngPath = sink.Folder() + PngFileName(plan);
    if (!FileExists(pngPath)) return true;
    TextureHeader header;
    // Only the format is set at this point, as WhyNoPng is asked before the header is read from
    // the asset file.
    header.format = plan.textureFormat;
    if (!HasPictureForm(plan.textureFormat)) {
        Refuse(pngPath, WhyNoPng(plan, header) + "; its DDS file is the way to replace it", counts);
        return true;
    }
    if (plan.verdict == Verdict::NotWritten) {
        Refuse(pngPath, "the texture has no replacement file: " + plan.note, counts);
        return true;
    }
    if (!ReadPlannedTexture(assetFile, plan, header, failure)) return false;
    Bytes png, dds;
    CStringA cause;
    if (!ReadWholeFile(pngPath, png, cause) || !DdsFromPng(header, png, command.resize, dds, cause)) {
        Refuse(pngPath, cause, counts);
        return true;
    }
    // A file kept here counts neither as written nor as refused, so it leaves the returned status
    // alone.
    if (KeepsNewerFile(sink.Folder() + plan.fileName, pngPath, command.overwrite)) return true;
    FileContent content(dds);
    // The sink overwrites, so Kept cannot come back: anything but Written is a failure already
    // described in failure.
    if (sink.WriteFile(plan.fileName, content, failure) != ExportSink::Written) return false;
    ++counts.written;
    return true;
}
}  // namespace

int RunImagesApply(const ExportCommand& command) {
    DerivedSource source;
    Failure failure;
    if (!source.Open(command.assetFile, command.innerFile, failure)) return Fail(failure);
    const CStringA folder = source.Folder();
    if (!FolderExists(folder))
        return Fail(Failure(FileRole::ReplacementFolder, "there is no such folder to take PNG files from").At(folder));
    // Replacing only what this run made from a PNG; the rest is decided above.
    FolderSink sink(folder, true);
    sink.Guard(command.assetFile);
    sink.Guard(BackupPathOf(command.assetFile));
    ApplyCounts counts;
    for (const ObjectPlan& plan : source.Plans()) {
        if (plan.kind != ObjectKind::Texture || plan.fileName.IsEmpty()) continue;
        if (!ApplyOne(source.File(), plan, command, sink, counts, failure)) return Fail(source.Named(failure));
    }
    std::printf("wrote %u file(s) to %s\n", counts.written, sink.Folder().GetString());
    std::fflush(stdout);
    // One refusal is enough for 1: three files written and one PNG refused still gives 1.
    return counts.refused == 0 ? 0 : 1;
}
