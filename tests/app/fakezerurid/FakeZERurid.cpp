// Stand-in for the maker's distributor library. Its records are read from
// the file named by ZQD_FAKE_DISTRIBUTORS, one record per block, blocks
// separated by a line "%%" (the record's own lines end in CR LF). How it
// answers is chosen by ZQD_FAKE_DISTRIBUTORS_MODE:
//   honest     sizes and byte counts as the contract says (the default);
//   overcount  the filling call reports more bytes than the buffer holds;
//   negative   the filling call reports -1;
//   huge       the size call reports an absurd size;
//   endless    every index past the file's records repeats the last one.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> records() {
    std::vector<std::string> out;
    const char* path = std::getenv("ZQD_FAKE_DISTRIBUTORS");
    if (!path)
        return out;
    std::ifstream file(path, std::ios::binary);
    std::string line;
    std::string record;
    bool any = false;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "%%") {
            out.push_back(record);
            record.clear();
            any = false;
            continue;
        }
        if (any)
            record += "\r\n";
        record += line;
        any = true;
    }
    if (any)
        out.push_back(record);
    return out;
}

std::string mode() {
    const char* m = std::getenv("ZQD_FAKE_DISTRIBUTORS_MODE");
    return m ? m : "honest";
}

} // namespace

extern "C"
    __attribute__((visibility("default")))
#ifndef FAKE_ZERURID_NO_EXPORT
    int
    DistributorInfo(int index, char* buffer, int size)
#else
    int
    DistributorInfoMissing(int index, char* buffer, int size)
#endif
{
    const std::vector<std::string> all = records();
    const std::string how = mode();
    if (index < 0 || all.empty())
        return 0;
    if (index >= static_cast<int>(all.size())) {
        if (how != "endless")
            return 0;
        index = static_cast<int>(all.size()) - 1;
    }
    const std::string& text = all[static_cast<std::size_t>(index)];
    if (!buffer || size == 0)
        return how == "huge" ? INT_MAX : static_cast<int>(text.size());
    const int n = std::min(size, static_cast<int>(text.size()));
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
    if (how == "overcount")
        return n + 4096;
    if (how == "negative")
        return -1;
    return n;
}
