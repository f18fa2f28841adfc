// The colour engine on Little CMS: profiles, transforms and the engine's error messages.
#include "platform/os_cms.h"

#include <lcms2.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// One buffer per thread, so a failure on one thread never overwrites the message another thread is
// about to read; 256 bytes holds the engine's text together with its code.
thread_local char last_error[256] = "";

// Installed as the library's error handler, it runs on the thread that made the failing call and
// so writes into that thread's buffer. The code follows the text in parentheses, and a null text
// leaves only the code.
void log_error(cmsContext, cmsUInt32Number code, const char* text)
{
    std::snprintf(last_error, sizeof last_error, "%s (%u)", text ? text : "", code);
}

// The error handler is the library's own global one: set once, before the first call.
void engine_start()
{
    static std::once_flag once;
    std::call_once(once, [] { cmsSetLogErrorHandler(log_error); });
    // Each public entry that can fail clears the message first, so a failure from an earlier call
    // never shows as this call's.
    last_error[0] = '\0';
}

// Used only when the engine has not already logged its own reason, so the engine's wording wins
// over this generic one.
void fail_with(const char* text)
{
    if (!last_error[0]) std::snprintf(last_error, sizeof last_error, "%s", text);
}

// Returns 0 for a layout the engine does not know, and os_cms_create_transform treats that 0 as a
// refusal.
cmsUInt32Number format_of(int32_t format)
{
    switch (format) {
    case OS_CMS_CMYK: return TYPE_CMYK_8;
    case OS_CMS_RGB: return TYPE_RGB_8;
    case OS_CMS_RGBX: return TYPE_RGBA_8;
    default: return 0;
    }
}

// The size of one pixel: bytes per channel times channels plus extra channels. RGB_8 gives 1 × 3 =
// 3, and RGBA_8 and CMYK_8 each give 4.
size_t pixel_bytes(cmsUInt32Number format) { return T_BYTES(format) * (T_CHANNELS(format) + T_EXTRA(format)); }

cmsHPROFILE handle(os_cms_profile profile) { return reinterpret_cast<cmsHPROFILE>(profile); }

}  // namespace

bool os_cms_open_file(const char* path, os_cms_profile* out_profile)
{
    engine_start();
    cmsHPROFILE profile = cmsOpenProfileFromFile(path, "r");
    // The out handle is written even on failure, so the caller always gets null in that case.
    if (!profile) fail_with("The colour profile cannot be opened");
    *out_profile = reinterpret_cast<os_cms_profile>(profile);
    return profile != nullptr;
}

bool os_cms_open_memory(const void* data, size_t size, os_cms_profile* out_profile)
{
    engine_start();
    // The engine takes the size as 32 bits, so a larger block is refused here instead of being cut
    // short.
    cmsHPROFILE profile = size <= UINT32_MAX ? cmsOpenProfileFromMem(data, static_cast<cmsUInt32Number>(size)) : nullptr;
    if (!profile) fail_with("The colour profile cannot be read");
    *out_profile = reinterpret_cast<os_cms_profile>(profile);
    return profile != nullptr;
}

os_cms_profile os_cms_open_srgb()
{
    engine_start();
    return reinterpret_cast<os_cms_profile>(cmsCreate_sRGBProfile());
}

void os_cms_close(os_cms_profile profile)
{
    if (profile) cmsCloseProfile(handle(profile));
}

uint32_t os_cms_colour_space(os_cms_profile profile) { return static_cast<uint32_t>(cmsGetColorSpace(handle(profile))); }

bool os_cms_has_tag(os_cms_profile profile, uint32_t signature)
{
    return cmsIsTag(handle(profile), static_cast<cmsTagSignature>(signature));
}

bool os_cms_tag_text(os_cms_profile profile, uint32_t signature, char* out, size_t capacity)
{
    // A zero capacity leaves OUT untouched, because not even a terminator fits.
    if (capacity == 0) return false;
    // OUT is emptied before any check, so every later false return leaves it empty.
    out[0] = '\0';
    if (!os_cms_has_tag(profile, signature)) return false;
    // Text tags are read as multi-language units whatever their stored type; anything else (a
    // damaged tag, a tag of another type under this signature) reads as null.
    const auto* text = static_cast<const cmsMLU*>(cmsReadTag(handle(profile), static_cast<cmsTagSignature>(signature)));
    if (!text) return false;
    // A null buffer only asks for the length, and 0 means the tag holds no text to give.
    cmsUInt32Number length = cmsMLUgetASCII(text, "en", "US", nullptr, 0);
    if (length == 0) return false;
    char buffer[512];
    cmsMLUgetASCII(text, "en", "US", buffer, sizeof buffer);
    // Text longer than the buffer is cut, and the last byte is forced to end it.
    buffer[sizeof buffer - 1] = '\0';
    size_t used = 0;
    // Copies at most CAPACITY − 1 characters. For example, "sRGB" with a capacity of 4 gives
    // "sRG".
    for (const char* at = buffer; *at && used + 1 < capacity; ++at) {
        unsigned char c = static_cast<unsigned char>(*at);
        out[used++] = c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    }
    out[used] = '\0';
    return used > 0;
}

os_cms_transform os_cms_create_transform(os_cms_profile source, int32_t source_format, os_cms_profile destination,
                                         int32_t destination_format, int32_t intent, os_cms_profile proof,
                                         int32_t proof_intent)
{
    engine_start();
    cmsUInt32Number in = format_of(source_format), out = format_of(destination_format);
    // Intents 0 to 3 are passed straight to the engine as its own intent numbers.
    if (!in || !out || intent < 0 || intent > 3 || proof_intent < 0 || proof_intent > 3) {
        fail_with("Unknown pixel layout or intent");
        return nullptr;
    }
    cmsHTRANSFORM transform = nullptr;
    // When proofing, INTENT is not used. PROOF_INTENT maps the colours onto the proof device, and
    // absolute colorimetric shows them on DESTINATION.
    if (proof)
        transform = cmsCreateProofingTransform(handle(source), in, handle(destination), out, handle(proof),
                                               INTENT_ABSOLUTE_COLORIMETRIC, static_cast<cmsUInt32Number>(proof_intent),
                                               cmsFLAGS_SOFTPROOFING);
    else
        transform = cmsCreateTransform(handle(source), in, handle(destination), out,
                                       static_cast<cmsUInt32Number>(intent), 0);
    if (!transform) fail_with("The colour transform cannot be made");
    return reinterpret_cast<os_cms_transform>(transform);
}

void os_cms_transform_pixels(os_cms_transform transform, const void* in, void* out, size_t count)
{
    auto* engine = reinterpret_cast<cmsHTRANSFORM>(transform);
    // Strides come from the transform's own formats, so pointers advance correctly whichever
    // layouts it was made with.
    const size_t in_size = pixel_bytes(cmsGetTransformInputFormat(engine));
    const size_t out_size = pixel_bytes(cmsGetTransformOutputFormat(engine));
    const auto* from = static_cast<const uint8_t*>(in);
    auto* to = static_cast<uint8_t*>(out);
    // The engine counts pixels in 32 bits: very long runs go in pieces.
    while (count > 0) {
        // 2^30 fits in 32 bits. For example, 3,000,000,000 pixels go as 1,073,741,824 twice, then
        // 852,516,352.
        const size_t piece = count < (size_t{1} << 30) ? count : (size_t{1} << 30);
        cmsDoTransform(engine, from, to, static_cast<cmsUInt32Number>(piece));
        from += piece * in_size;
        to += piece * out_size;
        count -= piece;
    }
}

void os_cms_delete_transform(os_cms_transform transform)
{
    if (transform) cmsDeleteTransform(reinterpret_cast<cmsHTRANSFORM>(transform));
}

// Points into this thread's buffer, and the text holds until this thread's next engine call.
const char* os_cms_last_error() { return last_error; }
