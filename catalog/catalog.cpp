// The list of every effect's catalog entry.
#include "catalog/catalog.h"

namespace fx::catalog {

extern const Effect kAging;

namespace {
constexpr const Effect *kEffects[] = {
    &kAging,
};
} // namespace

std::span<const Effect *const> Effects() { return kEffects; }

const Effect *Find(std::string_view name) {
    for (const Effect *e : kEffects)
        if (name == e->name || name == e->exportName) return e;
    return nullptr;
}

} // namespace fx::catalog
