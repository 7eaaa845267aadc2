/*
 * Looks the archive up in the module's resources and lets PlanOfPayload read it in place, once, on
 * the first call of ThisPatch.
 */
#include "ThisPatch.h"

#include "Gui.h"
#include "resource.h"

namespace {
const wchar_t kPayloadType[] = L"dat";
}  // namespace

Payload EmbeddedPayload() {
    HINSTANCE module = AfxGetInstanceHandle();
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(IDR_PAYLOAD), kPayloadType);
    HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
    // Points into the loaded module itself: read-only, and nothing to free.
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    DWORD size = bytes ? ::SizeofResource(module, resource) : 0;
    return Payload{bytes, size};
}

const PatchPlan& ThisPatch() {
    static const PatchPlan plan = [] {
        Payload payload = EmbeddedPayload();
        return PlanOfPayload(static_cast<const uint8_t*>(payload.bytes), payload.size);
    }();
    return plan;
}
