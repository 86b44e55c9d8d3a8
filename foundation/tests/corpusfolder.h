// The public files of other writers that readers are tested against (the folder RYX_CORPUS_DIR that
// CMake gives the test programs), and the line each test that reads them prints: how many files it
// read, or that the folder is missing. scripts/test.sh gathers those lines at the end of its run.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

inline std::string CorpusTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("?");
}

// The folder of one format ("obj", "bvh", ...) in the corpus, or "" after saying that it is missing:
// the test then skips, and the run says so instead of passing in silence.
inline std::string CorpusFolder(const char* corpus, const char* format)
{
    const std::string folder = std::string(corpus) + "/" + format;
    if (corpus[0] && std::filesystem::is_directory(folder)) return folder;
    std::printf("corpus: MISSING %s: %s skips the files of other writers (set RYX_CORPUS_DIR)\n", folder.c_str(),
                CorpusTestName().c_str());
    std::fflush(stdout);
    return "";
}

inline void CorpusFilesRead(const std::string& folder, int files)
{
    std::printf("corpus: %s read %d file(s) of %s\n", CorpusTestName().c_str(), files, folder.c_str());
    std::fflush(stdout);
}
