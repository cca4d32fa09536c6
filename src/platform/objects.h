// Platform objects behind handles: region handles now, and the drawing
// layer's pens and brushes, all freed by PlatDeleteObject. Each lives in
// one accounted block that starts with the header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fx/platform.h"

namespace fx::plat {

enum class ObjectKind : uint32_t { Region = 1, Pen = 2, Brush = 3 };

struct ObjectHeader {
    uint64_t magic;
    ObjectKind kind;
    // Device contexts that have the object selected; PlatDeleteObject
    // refuses an object while this is not 0.
    int32_t selections;
    // Set by PlatReleaseHandle: the handle may only be deleted now.
    bool released;
    // Frees what the object owns besides its block; null when nothing.
    void (*destroy)(ObjectHeader *object);
};

// A zeroed object of `bytes` bytes (the header first), or null.
ObjectHeader *NewObject(ObjectKind kind, size_t bytes);
// The live object a handle points at (of that kind), or null.
ObjectHeader *ObjectFrom(void *handle);
ObjectHeader *ObjectFrom(void *handle, ObjectKind kind);

} // namespace fx::plat
