#pragma once

#include <cstdio>
#include <memory>

// A C stream owned by a std::unique_ptr: closed when the pointer goes. Where the result of the
// closing matters (a written file), close it by hand: std::fclose(file.release()).
struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TCFile = std::unique_ptr<std::FILE, TFileCloser>;
