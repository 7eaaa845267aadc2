// Shaders of engine 5.5 on hold compiled programs and no source text: no
// .code rule reads them, and the listing and the export say why; a shader of
// 5.0 to 5.4 still takes the .code rule.
#include "ExportTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(CompiledShader, HasNoCodeFileAndTheListingAndExportSayWhy) {
    // The rows stand on both sides of 5.5, with 5.5.0f3 right at the boundary. The last row also
    // catches versions compared as text, where "2021" would sort before "5.5" and wrongly count as
    // older.
    const struct {
        uint32_t format;
        const char* engine;
        bool source;
    } cases[] = {{15, "5.3.4f1", true}, {17, "5.5.0f3", false}, {22, "2021.3.44f1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engine);
        TempFolder temp("ostrak-shader");
        const std::string asset = temp.File("sharedassets0.assets"), folder = temp.File("out") + "/";
        const Bytes file = SerializedFileBuilder()
                               .FormatVersion(c.format)
                               .EngineVersion(c.engine)
                               .AddObject(48, ShaderData("Water", "Shader \"Custom/Water\" { }"))
                               .Build()
                               .bytes;
        WriteFileBytes(asset, file);
        const ObjectPlan plan = PlansOf(file).at(0);
        // The capture has to end before the first assertion that can return from the test, or
        // later output would stay captured.
        testing::internal::CaptureStdout();
        const int code = RunExporterProgram({asset, folder});
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_EQ(code, 0);
        if (c.source) {
            EXPECT_EQ(plan.fileName, "0_Water.code");
            EXPECT_EQ(printed.find("no source text"), std::string::npos) << printed;
            continue;
        }
        // With no .code rule to name it, the object falls back to its index and class number:
        // object 0 of class 48 becomes 0_type_48.
        EXPECT_EQ(plan.fileName, "0_type_48");
        EXPECT_NE(std::string(plan.note.GetString()).find("holds compiled programs, no source text: no .code file"),
                  std::string::npos) << plan.note.GetString();
        EXPECT_NE(printed.find("object 0 (Shader): a shader of engine 5.5 on holds compiled programs, no source text"),
                  std::string::npos) << printed;
        // The plan carries a file name even though a default run leaves that file out, and the run
        // still exits with 0: a shader without source text is reported, not treated as a failure.
        EXPECT_FALSE(std::filesystem::exists(folder + "0_type_48"));  // only with --raw
    }
}
