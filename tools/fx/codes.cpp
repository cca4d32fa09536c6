// Result codes as the tool reports them.
#include "codes.h"

#include "fx/platform.h"

namespace fxcli {
namespace {

// One row of the lookup table. The texts are string literals, so a row owns no memory and the
// whole table can be constexpr.
struct Known {
    int code;
    const char *name;
    const char *meaning;
};

// DescribeResult searches these rows from the top and stops at the first match. A code without a
// row is reported as unknown, so a new result code needs a row here to get a name and a meaning.
constexpr Known kKnown[] = {
    {RC_SUCCESS, "RC_SUCCESS", "done"},
    {RC_OUT_OF_MEMORY, "RC_OUT_OF_MEMORY", "not enough memory for the effect's buffers"},
    {RC_BITMAP_NOT_ALLOCATED, "RC_BITMAP_NOT_ALLOCATED", "the bitmap has no pixel storage"},
    {RC_VALUE_OUT_OF_RANGE, "RC_VALUE_OUT_OF_RANGE",
     "an argument is outside the range the effect accepts (see fx help EFFECT)"},
    {RC_BAD_PARAMETER, "RC_BAD_PARAMETER", "an argument or flag combination the effect does not accept"},
    {RC_EMPTY_REGION, "RC_EMPTY_REGION", "the region selects no pixels"},
    {RC_WRONG_STRUCT_SIZE, "RC_WRONG_STRUCT_SIZE", "a record's size field is wrong"},
    {RC_NULL_ARGUMENT, "RC_NULL_ARGUMENT", "a required pointer argument is missing"},
    {RC_STORAGE_NOT_SUPPORTED, "RC_STORAGE_NOT_SUPPORTED", "the bitmap's storage kind is not supported"},
    {RC_GRAY32_NOT_SUPPORTED, "RC_GRAY32_NOT_SUPPORTED", "32-bit grey bitmaps are not supported"},
    {PLAT_ERR_INVALID_ARGUMENT, "PLAT_ERR_INVALID_ARGUMENT", "a platform operation got a value out of range"},
    {PLAT_ERR_BAD_STATE, "PLAT_ERR_BAD_STATE", "the bitmap record is inconsistent"},
    {PLAT_ERR_UNSUPPORTED, "PLAT_ERR_UNSUPPORTED", "the platform layer does not provide this depth or operation"},
    {PLAT_ERR_INJECTED_FAULT, "PLAT_ERR_INJECTED_FAULT", "a failure injected by the test switch"},
};

} // namespace

// Puts the matching row's name, the number and the meaning into one string, without a line end.
std::string DescribeResult(int code) {
    for (const Known &k : kKnown)
        if (k.code == code) return std::string(k.name) + " (" + std::to_string(code) + "): " + k.meaning;
    // No row matched; the number still goes into the text so that it can be looked up.
    return "code " + std::to_string(code) + ": not a result code the tool knows";
}

} // namespace fxcli
