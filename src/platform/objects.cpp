// Handles to platform objects: made in the memory account, checked by a
// magic value, freed once no device context has them selected.
#include "platform/objects.h"

#include "platform/memory.h"

namespace fx::plat {
namespace {

constexpr uint64_t kObjectMagic = 0x6678486e646c4f62ULL;

} // namespace

ObjectHeader *NewObject(ObjectKind kind, size_t bytes) {
    // A block smaller than the header could not hold the fields written below, so such a size
    // gives null, just as a failed allocation does.
    if (bytes < sizeof(ObjectHeader)) return nullptr;
    auto *object = static_cast<ObjectHeader *>(AllocateZeroed(bytes));
    if (object == nullptr) return nullptr;
    object->magic = kObjectMagic;
    object->kind = kind;
    return object;
}

ObjectHeader *ObjectFrom(void *handle) {
    auto *object = static_cast<ObjectHeader *>(handle);
    return object != nullptr && object->magic == kObjectMagic ? object : nullptr;
}

ObjectHeader *ObjectFrom(void *handle, ObjectKind kind) {
    ObjectHeader *object = ObjectFrom(handle);
    return object != nullptr && object->kind == kind ? object : nullptr;
}

} // namespace fx::plat

using namespace fx::plat;

extern "C" int FX_API PlatDeleteObject(void *object) {
    if (object == nullptr) return RC_SUCCESS;
    ObjectHeader *header = ObjectFrom(object);
    if (header == nullptr) return PLAT_ERR_INVALID_ARGUMENT;
    // A selected object stays whole: the refusal comes before destroy, so the caller can deselect
    // it and delete it again later.
    if (header->selections != 0) return PLAT_ERR_BAD_STATE;
    if (header->destroy != nullptr) header->destroy(header);
    // Cleared only after destroy has run, so ObjectFrom still accepts the header while that
    // callback works on it.
    header->magic = 0;
    Release(header);
    return RC_SUCCESS;
}
