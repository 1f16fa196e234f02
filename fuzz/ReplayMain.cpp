// Runs every file of the given folders (and files) once through a fuzz target, as a regression
// test that needs no fuzzer: a broken property aborts, a sanitizer reports.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    // Everything is gathered before the first input runs, so the whole list can be sorted. A file
    // reached twice, by its folder and by its own path, runs twice.
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path given(argv[i]);
        if (fs::is_directory(given)) {
            for (const fs::directory_entry& item : fs::recursive_directory_iterator(given)) {
                if (item.is_regular_file())
                    inputs.push_back(item.path());
            }
        } else {
            // Taken without a look at whether it exists: a missing path shows up only when it is
            // opened below, after the inputs sorted before it have run.
            inputs.push_back(given);
        }
    }
    // Directory iteration gives no fixed order; sorting makes repeated runs take the same inputs
    // in the same sequence.
    std::sort(inputs.begin(), inputs.end());
    // A mistyped or empty folder must not pass as a test that checked nothing.
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    for (const fs::path& input : inputs) {
        std::ifstream file(input, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "cannot read %s\n", input.c_str());
            return 1;
        }
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
        // An empty vector's data() may be null, so an empty file is handed over as a valid pointer
        // with size 0.
        static const std::uint8_t none = 0;
        LLVMFuzzerTestOneInput(bytes.empty() ? &none
                                             : reinterpret_cast<const std::uint8_t*>(bytes.data()),
                               bytes.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
