#pragma once
// Keeps the exported files in memory, by name: for the tests and the fuzzer.
#include "Exporter.h"

#include <map>
#include <string>

class MemorySink : public ExportSink {
public:
    Result WriteFile(const CStringA& fileName, FileContent& content, Failure& failure) override {
        std::string name(fileName.GetString(), static_cast<size_t>(fileName.GetLength()));
        if (files.count(name) != 0) {
            failure = Failure(ExportedFileRole(fileName), "it was written twice");
            failure.At(fileName);
            return Failed;
        }
        Bytes bytes;
        if (!content.ReadRest(bytes, failure)) return Failed;
        files[name] = bytes;
        return Written;
    }

    std::map<std::string, Bytes> files;
};
