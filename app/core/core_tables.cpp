// The application's error table and template table.
#include "app/core/core_tables.h"

#include "app/core/appmsg.h"
#include "toolkit/dialogs/templates.h"
#include "toolkit/menus/menus.h"

namespace {

// Each entry pairs an error number with a token in braces, and the {0, nullptr} entry ends the
// list. The numbers are not in ascending order (1553 comes before 384). app_register_errors hands
// the whole array to tk_register_errors.
const tk_error_entry app_errors[] = {
    {256, "{ENOTTYPE}"}, {257, "{EREPDEC}"}, {258, "{EREPNEG}"}, {259, "{EBADVAL}"}, {277, "{EBU}"},
    {278, "{EBD}"},      {279, "{EBB}"},     {280, "{EID}"},     {281, "{EPCD}"},    {282, "{EPCL}"},
    {283, "{ECR}"},      {512, "{EBADBITS}"}, {513, "{EC00}"},   {514, "{EC01}"},    {515, "{EC02}"},
    {768, "{EVM00}"},    {1024, "{ES00}"},   {1280, "{EMODE}"},  {1552, "{ED00}"},   {1553, "{EICO0}"},
    {384, "{FS11}"},     {400, "{EIC00}"},   {401, "{EIC01}"},   {0, nullptr},
};
// Passed to tk_register_errors together with the table. As a namespace-scope object it lasts for
// the whole run, so it stays valid after registration.
tk_error_table_link app_errors_link;

// Each entry gives a template identifier and the name it is known by, with 0 and null in the two
// middle fields. The entry with identifier 0 and a null name ends the list.
tk_template_entry app_templates[] = {
    {TPL_CONFIRM, 0, nullptr, "Confirm"},     {TPL_INFO, 0, nullptr, "Info"},
    {TPL_MAIN, 0, nullptr, "main"},           {TPL_HRULER, 0, nullptr, "Hruler"},
    {TPL_VRULER, 0, nullptr, "Vruler"},       {TPL_TOOLBOX, 0, nullptr, "Toolbox"},
    {TPL_CONFIG, 0, nullptr, "Config"},       {TPL_CONFIG_PANE, 0, nullptr, "ConfigPane"},
    {TPL_JPEG, 0, nullptr, "JPEG"},           {TPL_GIF, 0, nullptr, "GIF"},
    {TPL_TIFF, 0, nullptr, "TIFF"},           {TPL_CLEAR, 0, nullptr, "CLEAR"},
    {TPL_SPRITE, 0, nullptr, "SPRITE"},       {TPL_MTV, 0, nullptr, "MTV"},
    {TPL_INFOPAL_P, 0, nullptr, "InfoPalP"},  {TPL_INFOPAL_R, 0, nullptr, "InfoPalR"},
    {TPL_INFOPAL_S, 0, nullptr, "InfoPalS"},  {TPL_INFOPAL_M, 0, nullptr, "InfoPalM"},
    {TPL_PBM, 0, nullptr, "PBM"},             {TPL_PCX, 0, nullptr, "PCX"},
    {TPL_BMP, 0, nullptr, "BMP"},             {TPL_IMAGE_INFO, 0, nullptr, "ImInfo"},
    {TPL_MEMORY, 0, nullptr, "Memory"},       {TPL_WINDOWS, 0, nullptr, "Windows"},
    {TPL_PAGE, 0, nullptr, "Page"},           {TPL_RESIZE, 0, nullptr, "Resize"},
    {TPL_GENERAL, 0, nullptr, "General"},     {TPL_USER, 0, nullptr, "User"},
    {TPL_NEW_USER, 0, nullptr, "NewUser"},    {TPL_RENAME_USER, 0, nullptr, "RenUser"},
    {TPL_HISTOGRAM, 0, nullptr, "Histogram"}, {TPL_FORMAT, 0, nullptr, "Format"},
    {TPL_NOISE, 0, nullptr, "Noise"},         {TPL_SKEW, 0, nullptr, "Skew"},
    {TPL_ROTATE, 0, nullptr, "Rotate"},       {TPL_BALANCE, 0, nullptr, "Balance"},
    {TPL_PROCESS, 0, nullptr, "Process"},     {TPL_PALETTE, 0, nullptr, "Palette"},
    {TPL_EPS, 0, nullptr, "EPS"},             {TPL_PNG, 0, nullptr, "PNG"},
    {TPL_DRAW, 0, nullptr, "Draw"},           {TPL_ICO, 0, nullptr, "ICO"},
    {TPL_CUR, 0, nullptr, "CUR"},             {TPL_SNAP, 0, nullptr, "SNAP"},
    {TPL_NEW_KEY, 0, nullptr, "NewKey"},      {TPL_BAR, 0, nullptr, "Bar"},
    {TPL_FILL, 0, nullptr, "Fill"},           {TPL_CORNER, 0, nullptr, "Corner"},
    {TPL_CMS, 0, nullptr, "CMS"},             {TPL_PROFILE, 0, nullptr, "PROFILE"},
    {0, 0, nullptr, nullptr},
};
// Like app_errors_link, this is the static record that tk_register_templates receives alongside
// the table.
tk_template_link app_templates_link;

// Submenus follow their parents; the handlers are set by the modules that own the menus.
tk_menu_entry app_menus[] = {
    {MENU_MAIN, "Main", nullptr, 0, 0, 0, nullptr, nullptr},
    {MENU_FILE, nullptr, nullptr, 0, MENU_MAIN, 0, nullptr, nullptr},
    {MENU_VIEW, nullptr, nullptr, 0, MENU_MAIN, 1, nullptr, nullptr},
    {MENU_EDIT, nullptr, nullptr, 0, MENU_MAIN, 2, nullptr, nullptr},
    {MENU_FILTER, nullptr, nullptr, 0, MENU_MAIN, 3, nullptr, nullptr},
    {MENU_COLOUR, nullptr, nullptr, 0, MENU_MAIN, 4, nullptr, nullptr},
    {MENU_MISC, nullptr, nullptr, 0, MENU_MAIN, 5, nullptr, nullptr},
    {MENU_HELP, nullptr, nullptr, 0, MENU_MAIN, 6, nullptr, nullptr},
    {MENU_UNITS, nullptr, nullptr, 0, MENU_VIEW, 5, nullptr, nullptr},
    {MENU_SWOP, nullptr, nullptr, 0, MENU_COLOUR, 0, nullptr, nullptr},
    {MENU_PAGE_SIZE, nullptr, nullptr, 0, MENU_FILE, 9, nullptr, nullptr},
    {MENU_USER_FILTERS, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {MENU_FILTER_HOLDER, "Filter", nullptr, 0, 0, 0, nullptr, nullptr},
    {MENU_RESAMPLE_FILTER, nullptr, nullptr, 0, MENU_FILTER_HOLDER, 0, nullptr, nullptr},
    {MENU_RES_HOLDER, "Res", nullptr, 0, 0, 0, nullptr, nullptr},
    {MENU_RESOLUTION, nullptr, nullptr, 0, MENU_RES_HOLDER, 0, nullptr, nullptr},
    {MENU_PAL_HOLDER, "PAL", nullptr, 0, 0, 0, nullptr, nullptr},
    {MENU_PALETTE, nullptr, nullptr, 0, MENU_PAL_HOLDER, 0, nullptr, nullptr},
    {-1, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
};
// In app_menus the fifth field names the parent, as with MENU_UNITS under MENU_VIEW or
// MENU_RESOLUTION under MENU_RES_HOLDER. The entry with identifier -1 ends the list. This node
// goes with that list to tk_menu_register.
tk_menu_list app_menus_node;

}  // namespace

// Returns nothing, unlike the two functions below, so registering the error table reports no
// failure.
void app_register_errors() { tk_register_errors(app_errors, &app_errors_link); }

// Returns tk_register_templates' result unchanged, so a failure there reaches the caller directly.
tk_err app_register_templates() { return tk_register_templates(app_templates, &app_templates_link); }

// Returns tk_menu_register's result unchanged. Like the template table and unlike the error table,
// the menu table is not const.
tk_err app_register_menus() { return tk_menu_register(app_menus, &app_menus_node); }
