// The checksum table: every catalog case's output on the test card, at every
// effect depth, hashed and compared with tests/golden/checksums.txt. A moved
// checksum is a behaviour change; an output equal to its input is a silent
// no-op. FX_UPDATE_CHECKSUMS=1 rewrites the table from the current outputs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "catalog/catalog.h"
#include "support/host.h"

namespace {

const char *TablePath() { return FX_SOURCE_DIR "/tests/golden/checksums.txt"; }

std::map<std::string, std::string> ReadTable() {
    std::map<std::string, std::string> table;
    std::ifstream in(TablePath());
    std::string key, hash;
    while (in >> key >> hash) table[key] = hash;
    return table;
}

std::string Hex(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

TEST(Checksums, EveryCatalogCaseMatchesTheTable) {
    std::map<std::string, std::string> table = ReadTable();
    std::map<std::string, std::string> current;
    for (const fx::catalog::Effect *e : fx::catalog::Effects())
        for (const fx::catalog::Case &c : e->cases)
            for (const fxtest::Depth &d : fxtest::kEffectDepths) {
                const std::string key = std::string(e->name) + "/" + c.name + "/" + d.name;
                fxtest::TestBitmap b = fxtest::TestBitmap::Card(48, 32, d);
                const uint64_t input = fxtest::Fnv1a(b.StoredBytes());
                fxtest::PinnedClock clock;
                PlatSrand(1);
                ASSERT_EQ(e->invoke(b.get(), c.values.data()), RC_SUCCESS) << key;
                const uint64_t output = fxtest::Fnv1a(b.StoredBytes());
                EXPECT_NE(output, input) << key << ": output equals input";
                current[key] = Hex(output);
            }
    if (const char *update = std::getenv("FX_UPDATE_CHECKSUMS"); update && *update == '1') {
        std::ofstream out(TablePath());
        for (const auto &[key, hash] : current) out << key << ' ' << hash << '\n';
        return;
    }
    for (const auto &[key, hash] : current) {
        const auto it = table.find(key);
        if (it == table.end()) ADD_FAILURE() << "no checksum for " << key << "; add: " << key << ' ' << hash;
        else EXPECT_EQ(it->second, hash) << key << " moved";
    }
    for (const auto &[key, hash] : table)
        EXPECT_TRUE(current.count(key)) << key << " is in the table but no longer in the catalog";
}

} // namespace
