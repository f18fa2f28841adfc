// The names of the protocol's return and condition codes, and decoded error texts.
#include <cstdio>

#include "app/acquire/twain.h"
#include "toolkit/base/messages.h"

namespace {

// Indexed by the return code itself, so the order must follow the codes' values; a code past the
// last entry gets "" instead.
const char* const return_names[] = {
    "TWRC_SUCCESS",  "TWRC_FAILURE",  "TWRC_CHECKSTATUS", "TWRC_CANCEL",           "TWRC_DSEVENT",
    "TWRC_NOTDSEVENT", "TWRC_XFERDONE", "TWRC_ENDOFLIST", "TWRC_INFONOTSUPPORTED", "TWRC_DATANOTAVAILABLE",
};

struct ConditionName {
    TW_UINT16 code;
    const char* name;
};
// Searched linearly by code, so the order here does not matter; a code missing from the table gets
// "".
const ConditionName condition_names[] = {
    {TWCC_SUCCESS, "TWCC_SUCCESS"},
    {TWCC_BUMMER, "TWCC_BUMMER"},
    {TWCC_LOWMEMORY, "TWCC_LOWMEMORY"},
    {TWCC_NODS, "TWCC_NODS"},
    {TWCC_MAXCONNECTIONS, "TWCC_MAXCONNECTIONS"},
    {TWCC_OPERATIONERROR, "TWCC_OPERATIONERROR"},
    {TWCC_BADCAP, "TWCC_BADCAP"},
    {TWCC_BADPROTOCOL, "TWCC_BADPROTOCOL"},
    {TWCC_BADVALUE, "TWCC_BADVALUE"},
    {TWCC_SEQERROR, "TWCC_SEQERROR"},
    {TWCC_BADDEST, "TWCC_BADDEST"},
    {TWCC_CAPUNSUPPORTED, "TWCC_CAPUNSUPPORTED"},
    {TWCC_CAPBADOPERATION, "TWCC_CAPBADOPERATION"},
    {TWCC_CAPSEQERROR, "TWCC_CAPSEQERROR"},
};

}  // namespace

const char* twain_return_name(TW_UINT16 code)
{
    // The bound check keeps out-of-range codes from indexing past the array: code 1 gives
    // "TWRC_FAILURE", while code 10 or above gives "".
    return code < sizeof return_names / sizeof return_names[0] ? return_names[code] : "";
}

const char* twain_condition_name(TW_UINT16 code)
{
    for (const ConditionName& entry : condition_names)
        if (entry.code == code) return entry.name;
    return "";
}

void twain_decode(const char* operation, TW_UINT16 return_code, TW_UINT16 condition, char* out, size_t size)
{
    // Each looked-up label is copied into its own 64-byte buffer, so a longer label is truncated
    // there rather than in the output.
    char labels[3][64];
    std::snprintf(labels[0], sizeof labels[0], "%s", tk_msg_lookup("TWOP"));
    std::snprintf(labels[1], sizeof labels[1], "%s", tk_msg_lookup("TWRC"));
    std::snprintf(labels[2], sizeof labels[2], "%s", tk_msg_lookup("TWCC"));
    // Three lines joined by CRLF, each a label and a value. snprintf cuts the whole text to SIZE,
    // and an unknown condition leaves its line with only the label.
    std::snprintf(out, size, "%s %s\r\n%s %s\r\n%s %s", labels[0], operation, labels[1], twain_return_name(return_code),
                  labels[2], twain_condition_name(condition));
}
