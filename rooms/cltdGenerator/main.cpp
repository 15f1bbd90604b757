// cltd_table_generator OUT.cpp PUBLISHED.csv...
//
// Computes the CLTD and SCL tables (see cltdMethod.h), checks every published row against the
// computed one (within 1), writes the published values over the computed ones (a later file
// wins over an earlier one), checks the finished tables and writes their C++ source. Any
// failed check stops the build and leaves OUT untouched.
#include "rooms/cltdGenerator/cltdMethod.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kComputedTolerance = 1;

bool report(const std::vector<std::string>& faults, const char* what) {
    for (const auto& fault : faults) {
        std::fprintf(stderr, "cltd_table_generator: %s: %s\n", what, fault.c_str());
    }
    return faults.empty();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: cltd_table_generator OUT.cpp PUBLISHED.csv...\n");
        return 2;
    }
    try {
        const std::filesystem::path out = argv[1];
        std::vector<cltd::PublishedRow> published;
        std::vector<std::string> inputs;
        for (int i = 2; i < argc; ++i) {
            std::vector<cltd::PublishedRow> rows = cltd::readPublishedRows(argv[i]);
            published.insert(published.end(), rows.begin(), rows.end());
            inputs.push_back(std::filesystem::path(argv[i]).filename().string());
        }
        cltd::GeneratedTables tables = cltd::computeTables();
        if (!report(cltd::compareWithPublished(tables, published, kComputedTolerance),
                    "computed value too far from the published one")) {
            return 1;
        }
        cltd::applyPublished(tables, published);
        if (!report(cltd::validateTables(tables, published), "finished tables")) {
            return 1;
        }
        const std::filesystem::path partial = out.string() + ".partial";
        {
            std::ofstream file(partial, std::ios::binary | std::ios::trunc);
            file << cltd::tablesSource(tables, inputs);
            if (!file.flush()) {
                std::fprintf(stderr, "cltd_table_generator: cannot write %s\n",
                             partial.string().c_str());
                return 1;
            }
        }
        std::filesystem::rename(partial, out);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cltd_table_generator: %s\n", error.what());
        return 1;
    }
    return 0;
}
