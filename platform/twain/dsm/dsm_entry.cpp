// The source manager's entry point: the application's triplets to the manager, the ones it passes
// on to the open source, and the source's notifications on their way to the application.
#include <cstring>

#include "platform/twain/dsm/dsm_internal.h"

namespace {

struct DsmState {
    bool open;
    TW_IDENTITY app;                 // the application that opened the manager
    std::vector<DsmSource> sources;  // found when the manager was opened
    int next_index;                  // the enumeration's position (MSG_GETNEXT)
    int open_source;                 // index of the open source, or -1
    DSMENTRYPROC callback;           // the application's notification callback, or null
    TW_UINT16 condition;             // the manager's own condition code (DAT_STATUS)
} dsm = {false, {}, {}, 0, -1, nullptr, TWCC_SUCCESS};

TW_UINT16 fail(TW_UINT16 condition)
{
    dsm.condition = condition;
    return TWRC_FAILURE;
}

// The index of the default source: the one kept in the registry when it is still there, else the
// first source found; -1 when there is none.
int default_index()
{
    std::string name = dsm_default_name();
    for (size_t i = 0; i < dsm.sources.size(); ++i)
        if (!name.empty() && name == dsm.sources[i].identity.ProductName) return static_cast<int>(i);
    return dsm.sources.empty() ? -1 : 0;
}

// The source an application's identity names: by Id, else by product name, else the default.
int find_source(const TW_IDENTITY* identity)
{
    if (identity) {
        TW_UINT32 id = identity->Id;
        for (size_t i = 0; i < dsm.sources.size(); ++i)
            if (id != 0 && dsm.sources[i].identity.Id == id) return static_cast<int>(i);
        char name[sizeof identity->ProductName];
        std::memcpy(name, identity->ProductName, sizeof name);
        name[sizeof name - 1] = '\0';
        if (name[0]) {
            for (size_t i = 0; i < dsm.sources.size(); ++i)
                if (std::strcmp(name, dsm.sources[i].identity.ProductName) == 0) return static_cast<int>(i);
            return -1;
        }
    }
    return default_index();
}

// A source's refusal: its condition becomes the manager's, for the application to read.
TW_UINT16 refused(DsmSource& source, TW_UINT16 rc)
{
    TW_STATUS status{};
    source.entry(&dsm.app, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    dsm.condition = status.ConditionCode;
    return rc;
}

TW_UINT16 give_identity(int index, TW_MEMREF data)
{
    if (index < 0) return fail(TWCC_NODS);
    std::memcpy(data, &dsm.sources[static_cast<size_t>(index)].identity, sizeof(TW_IDENTITY));
    return TWRC_SUCCESS;
}

TW_UINT16 open_dsm(TW_IDENTITY* origin)
{
    if (dsm.open) return fail(TWCC_SEQERROR);
    dsm.sources = dsm_find_sources();
    origin->Id = static_cast<TW_UINT32>(dsm.sources.size() + 1);
    std::memcpy(&dsm.app, origin, sizeof dsm.app);
    dsm.open = true;
    dsm.open_source = -1;
    dsm.callback = nullptr;
    dsm.next_index = 0;
    dsm.condition = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

TW_UINT16 close_dsm()
{
    if (!dsm.open || dsm.open_source >= 0) return fail(TWCC_SEQERROR);
    dsm.open = false;
    dsm.callback = nullptr;
    dsm.sources.clear();
    return TWRC_SUCCESS;
}

TW_UINT16 user_select(TW_MEMREF data)
{
    if (dsm.sources.empty()) return fail(TWCC_NODS);
    auto* identity = static_cast<TW_IDENTITY*>(data);
    int initial = find_source(identity);
    int chosen = dsm_select_dialog(dsm.sources, initial);
    if (chosen < 0) return TWRC_CANCEL;
    dsm_set_default_name(dsm.sources[static_cast<size_t>(chosen)].identity.ProductName);
    return give_identity(chosen, data);
}

TW_UINT16 open_ds(TW_MEMREF data)
{
    if (dsm.open_source >= 0) return fail(TWCC_MAXCONNECTIONS);
    auto* identity = static_cast<TW_IDENTITY*>(data);
    int index = find_source(identity);
    if (index < 0) return fail(TWCC_NODS);
    DsmSource& source = dsm.sources[static_cast<size_t>(index)];
    TW_ENTRYPOINT entry{sizeof(TW_ENTRYPOINT), reinterpret_cast<TW_MEMREF>(&DSM_Entry)};
    source.entry(&dsm.app, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entry);
    TW_IDENTITY copy = source.identity;
    TW_UINT16 rc = source.entry(&dsm.app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &copy);
    if (rc != TWRC_SUCCESS) return refused(source, rc);
    dsm.open_source = index;
    dsm.callback = nullptr;
    std::memcpy(data, &source.identity, sizeof(TW_IDENTITY));
    return TWRC_SUCCESS;
}

TW_UINT16 close_ds(TW_MEMREF data)
{
    int index = dsm.open_source;
    auto* identity = static_cast<TW_IDENTITY*>(data);
    if (index < 0 || !identity || identity->Id != dsm.sources[static_cast<size_t>(index)].identity.Id)
        return fail(TWCC_NODS);
    DsmSource& source = dsm.sources[static_cast<size_t>(index)];
    TW_IDENTITY copy = source.identity;
    TW_UINT16 rc = source.entry(&dsm.app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &copy);
    if (rc != TWRC_SUCCESS) return refused(source, rc);
    dsm.open_source = -1;
    dsm.callback = nullptr;
    return TWRC_SUCCESS;
}

// Triplets addressed to the manager itself.
TW_UINT16 to_manager(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    if (dg != DG_CONTROL) return fail(TWCC_BADPROTOCOL);
    if (dat == DAT_STATUS && msg == MSG_GET) {
        if (!data) return fail(TWCC_BADVALUE);
        auto* status = static_cast<TW_STATUS*>(data);
        status->ConditionCode = dsm.condition;
        status->Reserved = 0;
        dsm.condition = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    if (dat == DAT_PARENT) {
        if (msg == MSG_OPENDSM) return open_dsm(origin);
        if (msg == MSG_CLOSEDSM) return close_dsm();
        return fail(TWCC_BADPROTOCOL);
    }
    if (!dsm.open) return fail(TWCC_SEQERROR);
    if (dat != DAT_IDENTITY) return fail(TWCC_BADPROTOCOL);
    if (!data) return fail(TWCC_BADVALUE);
    switch (msg) {
    case MSG_GETDEFAULT: return give_identity(default_index(), data);
    case MSG_GETFIRST:
        dsm.next_index = 0;
        [[fallthrough]];
    case MSG_GETNEXT:
        if (dsm.next_index >= static_cast<int>(dsm.sources.size())) return TWRC_ENDOFLIST;
        return give_identity(dsm.next_index++, data);
    case MSG_USERSELECT: return user_select(data);
    case MSG_OPENDS: return open_ds(data);
    case MSG_CLOSEDS: return close_ds(data);
    default: return fail(TWCC_BADPROTOCOL);
    }
}

// A notification from the open source to the application.
TW_UINT16 from_source(TW_IDENTITY* origin, TW_UINT16 msg)
{
    if (!dsm.callback) return fail(TWCC_SEQERROR);
    switch (msg) {
    case MSG_XFERREADY:
    case MSG_CLOSEDSREQ:
    case MSG_CLOSEDSOK:
        return dsm.callback(origin, &dsm.app, DG_CONTROL, DAT_NULL, msg, nullptr);
    default: return fail(TWCC_BADPROTOCOL);
    }
}

bool is_open_source(const TW_IDENTITY* identity)
{
    return identity && dsm.open_source >= 0 && identity->Id == dsm.sources[static_cast<size_t>(dsm.open_source)].identity.Id;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest,
                                                                     TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                                                     TW_MEMREF data)
{
    if (!origin) return fail(TWCC_BADVALUE);
    // The open source speaking to its application.
    if (is_open_source(origin) && dg == DG_CONTROL && dat == DAT_NULL) return from_source(origin, msg);
    if (!dest) return to_manager(origin, dg, dat, msg, data);
    if (!dsm.open || !is_open_source(dest)) return fail(TWCC_BADDEST);
    if (dg == DG_CONTROL && dat == DAT_CALLBACK) {
        if (msg != MSG_REGISTER_CALLBACK || !data) return fail(TWCC_BADPROTOCOL);
        auto* callback = static_cast<TW_CALLBACK*>(data);
        dsm.callback = reinterpret_cast<DSMENTRYPROC>(callback->CallBackProc);
        return TWRC_SUCCESS;
    }
    return dsm.sources[static_cast<size_t>(dsm.open_source)].entry(origin, dg, dat, msg, data);
}
