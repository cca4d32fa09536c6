// The checksum table: every catalog case's output on the test card, at every
// effect depth, hashed and compared with tests/golden/<family>.txt. A moved
// checksum is a behaviour change; an output equal to its input is a silent
// no-op. FX_UPDATE_CHECKSUMS=1 rewrites the table from the current outputs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "catalog/catalog.h"
#include "support/catalog_run.h"
#include "support/host.h"

namespace {

std::string TablePath(const std::string &family) { return FX_SOURCE_DIR "/tests/golden/" + family + ".txt"; }

using Table = std::map<std::string, std::string>;

Table ReadTable(const std::string &family) {
    Table table;
    std::ifstream in(TablePath(family));
    std::string key, hash;
    while (in >> key >> hash) table[key] = hash;
    return table;
}

std::string Hex(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// The table at a worker setting: the rows an effect computes on workers
// give exactly the pixels of the calling thread alone.
void CheckTable(int32_t workers) {
    fxtest::WorkerThreads pool(workers);
    std::map<std::string, Table> current; // by family
    for (const fx::catalog::Effect *e : fx::catalog::Effects())
        for (const fx::catalog::Case &c : e->cases)
            for (const fxtest::Depth &d : fxtest::kEffectDepths) {
                const std::string key = std::string(e->name) + "/" + c.name + "/" + d.name;
                fxtest::TestBitmap b = fxtest::TestBitmap::Card(48, 32, d);
                const uint64_t input = fxtest::Fnv1a(b.StoredBytes());
                fxtest::PinnedClock clock;
                PlatSrand(1);
                ASSERT_EQ(fxtest::InvokeCase(*e, c, b.get()), RC_SUCCESS) << key;
                const uint64_t output = fxtest::Fnv1a(b.StoredBytes());
                EXPECT_NE(output, input) << key << ": output equals input";
                current[e->family][key] = Hex(output);
            }
    const char *update = workers == 1 ? std::getenv("FX_UPDATE_CHECKSUMS") : nullptr;
    for (const auto &[family, hashes] : current) {
        if (update && *update == '1') {
            std::ofstream out(TablePath(family));
            for (const auto &[key, hash] : hashes) out << key << ' ' << hash << '\n';
            continue;
        }
        const Table table = ReadTable(family);
        for (const auto &[key, hash] : hashes) {
            const auto it = table.find(key);
            if (it == table.end()) ADD_FAILURE() << "no checksum for " << key << "; add to " << family << ".txt: " << key << ' ' << hash;
            else EXPECT_EQ(it->second, hash) << key << " moved";
        }
        for (const auto &[key, hash] : table)
            EXPECT_TRUE(hashes.count(key)) << key << " is in the table but no longer in the catalog";
    }
}

TEST(Checksums, EveryCatalogCaseMatchesTheTable) { CheckTable(1); }
TEST(Checksums, SameWithTwoWorkers) { CheckTable(2); }
TEST(Checksums, SameWithSevenWorkers) { CheckTable(7); }

} // namespace
