// The entries of File > Page Size over the page size table.
#include "app/print/page_menu.h"

#include <cstdlib>
#include <utility>

#include "app/print/page_size.h"

bool page_menu_has(int32_t command)
{
    // Portrait (40054) and Landscape (40069) lie on either side of the size range 40057–40068. The
    // ids 40055 and 40056 are not entries.
    return command == PAGE_MENU_PORTRAIT || command == PAGE_MENU_LANDSCAPE ||
           (command >= PAGE_MENU_FIRST_SIZE && command <= PAGE_MENU_LAST_SIZE);
}

bool page_menu_ticked(int32_t command, int32_t width, int32_t height)
{
    const int32_t index = page_size_index(width, height, PAGE_MENU_TOLERANCE);
    // A page that matches no table size ticks neither orientation.
    if (command == PAGE_MENU_PORTRAIT) return index > 0;
    if (command == PAGE_MENU_LANDSCAPE) return index < 0;
    // Example: A4 on its side gives index -5, and abs(-5) - 1 = 4 matches the entry FIRST_SIZE +
    // 4.
    return index != 0 && command - PAGE_MENU_FIRST_SIZE == std::abs(index) - 1;
}

void page_menu_choose(int32_t command, int32_t* width, int32_t* height)
{
    if (command == PAGE_MENU_PORTRAIT) {
        if (*height < *width) std::swap(*width, *height);
    } else if (command == PAGE_MENU_LANDSCAPE) {
        if (*width < *height) std::swap(*width, *height);
    } else if (command >= PAGE_MENU_FIRST_SIZE && command <= PAGE_MENU_LAST_SIZE) {
        const PageSize& row = page_size_row(command - PAGE_MENU_FIRST_SIZE);
        // A square page counts as portrait.
        const bool landscape = *height < *width;
        *width = landscape ? row.height : row.width;
        *height = landscape ? row.width : row.height;
    }
}

void page_menu_snap(int32_t* width, int32_t* height)
{
    const int32_t index = page_size_index(*width, *height, PAGE_MENU_TOLERANCE);
    if (index == 0) return;
    const PageSize& row = page_size_row(std::abs(index) - 1);
    *width = index > 0 ? row.width : row.height;
    *height = index > 0 ? row.height : row.width;
}
