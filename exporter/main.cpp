#include "ExportProgram.h"

int main(int argc, char* argv[]) { return RunExportProgram(argc, argv); }
