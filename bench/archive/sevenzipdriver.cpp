// Calls the archiver library's C entry with one command line, as the backup
// engine does, and prints the result code and the library's report.
#include "sevenzip.h"

#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s '<archiver command line>'\n", argv[0]);
        return 2;
    }
    std::vector<char> output(16384);
    const int code = SevenZip(0, argv[1], output.data(), static_cast<unsigned long>(output.size()));
    std::printf("code 0x%04x\n%s", code, output.data());
    return code == SEVENZIP_OK ? 0 : 1;
}
