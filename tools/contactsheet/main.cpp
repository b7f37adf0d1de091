// contactsheet: lays PNG pictures out on one page in a grid, each scaled to the
// cell width and captioned with its file name (without the extension), in the
// order given. Used by scripts/screens for the overview of every screen.
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Draws PNG pictures into a grid on a single page and writes that page as a PNG. All pictures are
// loaded before anything is drawn, because the cell height, and with it the page size, depends on
// the tallest proportions among them. Drawing then goes through the pictures in input order, row
// by row, and releases each one once its cell is done. Bad arguments give exit code 2, a file that
// cannot be read or written gives 1.
int usage() {
    std::fputs("usage: contactsheet --out SHEET.png [--columns N] [--cell-width PX] PICTURE.png...\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    int columns = 6, cellW = 260;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option with no value after it fails this test and falls through to the usage branch
        // below.
        if ((a == "--out" || a == "--columns" || a == "--cell-width") && i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--out")
                out = v;
            else if (a == "--columns")
                columns = std::atoi(v.c_str());
            else
                cellW = std::atoi(v.c_str());
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else {
            inputs.push_back(a);
        }
    }
    // std::atoi gives 0 for text that is not a number, so the lower limits catch that as well.
    if (out.empty() || inputs.empty() || columns < 1 || cellW < 16) return usage();

    std::vector<cairo_surface_t*> pictures;
    double aspect = 0;  // height / width of the tallest picture sets the cell height
    for (const std::string& path : inputs) {
        cairo_surface_t* p = cairo_image_surface_create_from_png(path.c_str());
        // cairo reports a failed load through the status of the surface it returns, not through a
        // null pointer.
        if (cairo_surface_status(p) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "contactsheet: cannot read %s: %s\n", path.c_str(),
                         cairo_status_to_string(cairo_surface_status(p)));
            return 1;
        }
        int w = cairo_image_surface_get_width(p), h = cairo_image_surface_get_height(p);
        // Pictures of 400x800 and 800x600 give 2 and 0.75, so the cells become twice as high as
        // wide.
        aspect = std::max(aspect, static_cast<double>(h) / w);
        pictures.push_back(p);
    }

    const int gap = 8, captionH = 22;
    const int cellH = static_cast<int>(cellW * aspect + 0.5);
    // Rounds up: 7 pictures in 6 columns give (7 + 5) / 6 = 2 rows. With the default width of 260
    // the page is then 8 + 6 * 268 = 1616 pixels wide.
    const int rows = static_cast<int>((pictures.size() + columns - 1) / columns);
    const int pageW = gap + columns * (cellW + gap), pageH = gap + rows * (cellH + captionH + gap);
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pageW, pageH);
    cairo_t* cr = cairo_create(page);
    cairo_set_source_rgb(cr, 0.16, 0.12, 0.15);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);

    for (std::size_t i = 0; i < pictures.size(); ++i) {
        cairo_surface_t* p = pictures[i];
        int col = static_cast<int>(i % columns), row = static_cast<int>(i / columns);
        double x0 = gap + col * (cellW + gap), y0 = gap + row * (cellH + captionH + gap);
        // Scaling goes by width alone. A picture flatter than the tallest one leaves background
        // showing below it.
        double scale = static_cast<double>(cellW) / cairo_image_surface_get_width(p);
        // Restoring is the way back from the clip and the scale; without it the caption would fall
        // outside the clip and later cells would be misplaced.
        cairo_save(cr);
        cairo_rectangle(cr, x0, y0, cellW, cellH);
        cairo_clip(cr);
        cairo_translate(cr, x0, y0);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, p, 0, 0);
        // The filter belongs to the current source pattern, so it has to be set after the source.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);

        std::string caption = std::filesystem::path(inputs[i]).stem().string();
        cairo_set_source_rgb(cr, 0.95, 0.9, 0.92);
        cairo_move_to(cr, x0 + 2, y0 + cellH + 16);
        cairo_show_text(cr, caption.c_str());
        cairo_surface_destroy(p);
    }
    cairo_destroy(cr);
    // The status is kept so the page can be released before either outcome is handled.
    cairo_status_t status = cairo_surface_write_to_png(page, out.c_str());
    cairo_surface_destroy(page);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "contactsheet: cannot write %s: %s\n", out.c_str(),
                     cairo_status_to_string(status));
        return 1;
    }
    return 0;
}
