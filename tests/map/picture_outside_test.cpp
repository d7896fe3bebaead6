// Map pictures from writers and of layouts the other picture tests leave out, each loaded as a map
// picture (map_load_picture, which the current map, the best map of a folder, the picture to
// calibrate and the printed sheet all read through) and held to ImageMagick's reading of the whole
// picture (RGBA, 8 bits a sample, under the C locale): JPEG frame, scan, table and restart fields
// (sequential frames with restart intervals, progressive, arithmetic, CMYK, optimised; sequential
// frames without restart intervals are in picture_jpeg_frame_probe_test.cpp), PNG header fields
// under their checksum, GIFs of every LZW code size, netpbm's writers (with and without LZW), a GIF
// whose code table stays full without a clear code, GIF data in blocks of other lengths, BMPs
// run-length coded in 4 bits, with bit fields after a 40-byte header and of 16 bits, pictures of
// odd sizes, pictures Qt's own writers make, and layouts the standards allow laid out by hand.
// A whole picture must be drawn as ImageMagick draws it; a copy with one field at a boundary value
// must be refused, or drawn as the whole picture, or (a change no reader can see: a quantisation
// table swapped for another that the file holds, a size within the coded blocks) drawn as
// ImageMagick draws the copy without a word. Pictures are also chosen with "Karte kalibrieren".
// Every base is made in the test's folder from
//   convert -size 100x75 -seed 7 plasma:fractal -blur 0x1 base.ppm
// by the command given with it.
#include "picture_outside.h"

#include <QImageWriter>

#include <cstring>

using namespace maptest;
using namespace outside;

namespace {

// ---- JPEG ----

const std::vector<Base>& jpeg_bases()
{
    static const std::vector<Base> b = {
        {"restart", "cjpeg -quality 85 -restart 3B -outfile jr.jpg base.ppm", "jr.jpg"},
        {"progressive", "cjpeg -quality 85 -progressive -outfile jp.jpg base.ppm", "jp.jpg"},
        {"progressive_restart", "cjpeg -quality 85 -progressive -restart 1 -outfile jpr.jpg base.ppm", "jpr.jpg"},
        {"arithmetic", "cjpeg -quality 85 -arithmetic -outfile ja.jpg base.ppm", "ja.jpg"},
        {"arithmetic_progressive", "cjpeg -quality 85 -arithmetic -progressive -outfile jap.jpg base.ppm", "jap.jpg"},
        {"cmyk", "convert base.ppm -colorspace CMYK -quality 85 jc.jpg", "jc.jpg"},
        {"optimized", "cjpeg -quality 85 -optimize -outfile jo.jpg base.ppm", "jo.jpg"},
    };
    return b;
}

class JpegFields : public OutsideFixture, public ::testing::WithParamInterface<Base> {};

TEST_P(JpegFields, EveryFrameScanTableAndRestartFieldAtItsBoundsIsRefusedOrDrawnWhole)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0,
                      "ImageMagick and cjpeg");
    sweep(GetParam(), ".jpg", jpeg_fields);
}

INSTANTIATE_TEST_SUITE_P(Writers, JpegFields, ::testing::ValuesIn(jpeg_bases()),
                         [](const ::testing::TestParamInfo<Base>& i) { return std::string(i.param.name); });

// Every scan of progressive frames (and of a sequential one with restart intervals): each scan
// header's components, spectral selection and approximation at their bounds.
const std::vector<Base>& scan_bases()
{
    static const std::vector<Base> b = {
        {"progressive", "cjpeg -quality 85 -progressive -outfile jp.jpg base.ppm", "jp.jpg"},
        {"progressive_grey", "cjpeg -quality 85 -grayscale -progressive -outfile jpg.jpg base.ppm", "jpg.jpg"},
        {"progressive_restart", "cjpeg -quality 85 -progressive -restart 1 -outfile jpr.jpg base.ppm", "jpr.jpg"},
        {"arithmetic_progressive", "cjpeg -quality 85 -arithmetic -progressive -outfile jap.jpg base.ppm", "jap.jpg"},
    };
    return b;
}

class JpegScanFields : public OutsideFixture, public ::testing::WithParamInterface<Base> {};

TEST_P(JpegScanFields, EveryScanHeaderFieldAtItsBoundsIsRefusedOrDrawnWhole)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0,
                      "ImageMagick and cjpeg");
    sweep(GetParam(), ".jpg", jpeg_scan_fields);
}

INSTANTIATE_TEST_SUITE_P(Writers, JpegScanFields, ::testing::ValuesIn(scan_bases()),
                         [](const ::testing::TestParamInfo<Base>& i) { return std::string(i.param.name); });

// ---- PNG ----

const std::vector<Base>& png_bases()
{
    static const std::vector<Base> b = {
        {"rgb", "convert base.ppm png24:p.png", "p.png"},
        {"palette", "convert base.ppm -colors 16 png8:p8.png", "p8.png"},
        {"grey", "convert base.ppm -colorspace Gray png:pg.png", "pg.png"},
        {"rgba", "convert base.ppm -alpha set -channel A -fx 'i/w' png32:pa.png", "pa.png"},
        {"rgb16", "convert base.ppm -depth 16 png48:p16.png", "p16.png"},
        {"interlaced", "convert base.ppm -interlace PNG png24:pi.png", "pi.png"},
        {"netpbm", "pnmtopng base.ppm > pn.png", "pn.png"},
        {"netpbm_bilevel", "ppmtopgm base.ppm | pamthreshold | pnmtopng > pb.png", "pb.png"},
    };
    return b;
}

class PngFields : public OutsideFixture, public ::testing::WithParamInterface<Base> {};

// With the header's checksum left as it was: the checksum judges the header.
TEST_P(PngFields, EveryHeaderFieldAtItsBoundsIsRefusedOrDrawnWhole)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v pnmtopng >/dev/null") == 0,
                      "ImageMagick and netpbm");
    for (const char* as : {".bmp", ".jpg"}) {
        SCOPED_TRACE(as);
        sweep(GetParam(), as, [](const std::string& b) { return png_fields(b, false); });
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, PngFields, ::testing::ValuesIn(png_bases()),
                         [](const ::testing::TestParamInfo<Base>& i) { return std::string(i.param.name); });

// ---- GIF and BMP ----

const std::vector<Base>& gif_bmp_bases()
{
    static const std::vector<Base> b = {
        {"gif_code2", "convert base.ppm -colors 4 g2.gif", "g2.gif"},
        {"gif_code3", "convert base.ppm -colors 8 g3.gif", "g3.gif"},
        {"gif_code5", "convert base.ppm -colors 32 g5.gif", "g5.gif"},
        {"gif_code6", "convert base.ppm -colors 64 g6.gif", "g6.gif"},
        {"gif_code7", "convert base.ppm -colors 128 g7.gif", "g7.gif"},
        {"gif_code8_noise", "convert -size 100x75 -seed 3 xc: +noise Random -colors 256 g8.gif", "g8.gif"},
        {"pamtogif", "pnmquant 64 base.ppm | pamtogif > pg.gif", "pg.gif"},
        {"pamtogif_interlaced", "pnmquant 64 base.ppm | pamtogif -interlace > pgi.gif", "pgi.gif"},
        {"pamtogif_nolzw", "pnmquant 64 base.ppm | pamtogif -nolzw > pgn.gif", "pgn.gif"},
        {"gif_full_table", "true", "base.ppm", full_table_gif},
        {"ppmtobmp_1", "ppmtopgm base.ppm | pamthreshold | ppmtobmp -bpp 1 > n1.bmp", "n1.bmp"},
        {"ppmtobmp_4", "pnmquant 16 base.ppm | ppmtobmp -bpp 4 > n4.bmp", "n4.bmp"},
        {"ppmtobmp_8", "pnmquant 200 base.ppm | ppmtobmp -bpp 8 > n8.bmp", "n8.bmp"},
        {"ppmtobmp_24", "ppmtobmp -bpp 24 base.ppm > n24.bmp", "n24.bmp"},
        {"ppmtobmp_os2_4", "pnmquant 16 base.ppm | ppmtobmp -os2 -bpp 4 > o4.bmp", "o4.bmp"},
        {"ppmtobmp_os2_1", "ppmtopgm base.ppm | pamthreshold | ppmtobmp -os2 -bpp 1 > o1.bmp", "o1.bmp"},
        {"bmp_rle4", "convert base.ppm -colors 16 -type palette bmp3:r4src.bmp", "r4src.bmp", rle4_of},
        {"bmp_bitfields565_40", "convert base.ppm -colors 16 -type palette bmp3:bf.bmp", "bf.bmp", bitfields565_40, 7},
        {"bmp_16_555", "convert base.ppm -colors 16 -type palette bmp3:b555.bmp", "b555.bmp", plain555, 7},
        {"bmp5_argb4444", "convert base.ppm -alpha set -channel A -fx 'i/w' -define bmp:subtype=ARGB4444 bmp:a4.bmp",
         "a4.bmp", nullptr, 17},
        {"bmp5_argb1555", "convert base.ppm -alpha set -channel A -fx 'i>50' -define bmp:subtype=ARGB1555 bmp:a1.bmp",
         "a1.bmp", nullptr, 7},
    };
    return b;
}

class GifBmpFields : public OutsideFixture, public ::testing::WithParamInterface<Base> {};

TEST_P(GifBmpFields, EveryHeaderFieldAtItsBoundsIsRefusedOrDrawnWhole)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v pamtogif >/dev/null") == 0,
                      "ImageMagick and netpbm");
    const Base& b = GetParam();
    sweep(b, std::string(b.name).rfind("gif", 0) == 0 || std::string(b.name).rfind("pamtogif", 0) == 0 ? ".gif" : ".bmp",
          gif_bmp_fields);
}

INSTANTIATE_TEST_SUITE_P(Writers, GifBmpFields, ::testing::ValuesIn(gif_bmp_bases()),
                         [](const ::testing::TestParamInfo<Base>& i) { return std::string(i.param.name); });

}   // namespace

// ---- whole pictures of odd sizes and of more writers and options ----

namespace {

const std::vector<Base>& whole_bases()
{
    static const std::vector<Base> b = {
        // sizes at their bounds: one pixel, one row, one column, widths that end inside a byte
        {"bmp1_1x1", "convert -size 1x1 xc:white -type bilevel bmp3:a.bmp", "a.bmp"},
        {"bmp1_33x3", "convert base.ppm -resize 33x3! -type bilevel bmp3:b.bmp", "b.bmp"},
        {"bmp4_3x2", "convert base.ppm -resize 3x2! -colors 5 -type palette bmp3:c.bmp", "c.bmp"},
        {"bmp24_1x1", "convert -size 1x1 xc:blue bmp3:f.bmp", "f.bmp"},
        {"bmp24_1x75", "convert base.ppm -resize 1x75! bmp3:g.bmp", "g.bmp"},
        {"bmp24_101x1", "convert base.ppm -resize 101x1! bmp3:h.bmp", "h.bmp"},
        {"gif_1x1", "convert -size 1x1 xc:green i.gif", "i.gif"},
        {"gif_interlaced_100x5", "convert base.ppm -resize 100x5! -interlace GIF j.gif", "j.gif"},
        {"gif_interlaced_3x1", "convert base.ppm -resize 3x1! -interlace GIF k.gif", "k.gif"},
        {"gif_interlaced_2x9", "convert base.ppm -resize 2x9! -interlace GIF l.gif", "l.gif"},
        {"gif_transparent_frame", "convert base.ppm -transparent-color white -fuzz 30% -transparent '#808080' m.gif",
         "m.gif"},
        {"gif_small_frame_on_screen", "convert base.ppm -crop 40x30+20+10 n.gif", "n.gif"},
        {"jpeg_1x1", "convert -size 1x1 xc:red o.jpg", "o.jpg"},
        {"jpeg_1x1_progressive", "convert -size 1x1 xc:red -interlace JPEG p.jpg", "p.jpg"},
        {"jpeg_17x9_progressive_restart", "convert base.ppm -resize 17x9! q.ppm && cjpeg -progressive -restart 1B -outfile q.jpg q.ppm",
         "q.jpg"},
        {"jpeg_1x300", "convert base.ppm -resize 1x300! r.jpg", "r.jpg"},
        // more writers and options
        {"cjpeg_chroma_finer", "cjpeg -sample 1x1,2x2,2x2 -outfile s.jpg base.ppm", "s.jpg"},
        {"cjpeg_sample_2x2_1x2", "cjpeg -sample 2x2,1x2,1x1 -outfile t.jpg base.ppm", "t.jpg"},
        {"cjpeg_sample_3x1", "cjpeg -sample 3x1 -outfile u.jpg base.ppm", "u.jpg"},
        {"cjpeg_float_q100", "cjpeg -dct float -quality 100 -outfile v.jpg base.ppm", "v.jpg"},
        {"cjpeg_restart_rows", "cjpeg -restart 1 -outfile w.jpg base.ppm", "w.jpg"},
        {"cjpeg_arithmetic_restart", "cjpeg -arithmetic -restart 2B -outfile x.jpg base.ppm", "x.jpg"},
        {"jpegtran_arithmetic_to_huffman", "cjpeg -arithmetic -outfile y0.jpg base.ppm && jpegtran -optimize -outfile y.jpg y0.jpg",
         "y.jpg"},
        {"jpegtran_crop_odd", "cjpeg -outfile z0.jpg base.ppm && jpegtran -crop 41x33+7+9 -outfile z.jpg z0.jpg", "z.jpg"},
        {"jpegtran_rotate_untrimmed", "cjpeg -outfile r0.jpg base.ppm && jpegtran -rotate 90 -outfile r1.jpg r0.jpg", "r1.jpg"},
        {"jpegtran_progressive_restart_rows",
         "cjpeg -outfile pr0.jpg base.ppm && jpegtran -progressive -restart 1 -outfile pr1.jpg pr0.jpg", "pr1.jpg"},
        {"jpeg_exif_icc_comment",
         "convert base.ppm -set comment hello -profile /usr/share/color/icc/ghostscript/srgb.icc ex.jpg",
         "ex.jpg"},
        {"cjpeg_rgb", "cjpeg -rgb -outfile crgb.jpg base.ppm", "crgb.jpg"},
        {"cjpeg_rgb_progressive", "cjpeg -rgb -progressive -outfile crgbp.jpg base.ppm", "crgbp.jpg"},
        {"cjpeg_quality_1_16bit_tables", "cjpeg -quality 1 -outfile cq1.jpg base.ppm", "cq1.jpg"},
        {"cjpeg_quality_0_progressive", "cjpeg -quality 0 -progressive -outfile cq0.jpg base.ppm", "cq0.jpg"},
        {"cjpeg_icc", "cjpeg -icc /usr/share/color/icc/ghostscript/default_rgb.icc -outfile cicc.jpg base.ppm", "cicc.jpg"},
        {"jpegtran_grayscale", "cjpeg -outfile tg0.jpg base.ppm && jpegtran -grayscale -outfile tg.jpg tg0.jpg", "tg.jpg"},
        {"jpegtran_wipe", "cjpeg -outfile tw0.jpg base.ppm && jpegtran -wipe 30x20+8+8 -outfile tw.jpg tw0.jpg", "tw.jpg"},
        {"jpegtran_transverse_trim", "cjpeg -outfile tt0.jpg base.ppm && jpegtran -transverse -trim -outfile tt.jpg tt0.jpg",
         "tt.jpg"},
        {"jpegtran_arithmetic_progressive_restart",
         "cjpeg -outfile ta0.jpg base.ppm && jpegtran -arithmetic -progressive -restart 2B -outfile ta.jpg ta0.jpg", "ta.jpg"},
        {"magick_jpeg_411", "convert base.ppm -sampling-factor 4:1:1 m411.jpg", "m411.jpg"},
        {"magick_jpeg_grey_progressive_q10", "convert base.ppm -colorspace Gray -quality 10 -interlace JPEG mg.jpg",
         "mg.jpg"},
        {"magick_cmyk_progressive", "convert base.ppm -colorspace CMYK -interlace JPEG mc.jpg", "mc.jpg"},
        {"netpbm_bmp_os2_24", "ppmtobmp -os2 -bpp 24 base.ppm > os24.bmp", "os24.bmp"},
        {"netpbm_bmp_os2_8", "pnmquant 200 base.ppm | ppmtobmp -os2 -bpp 8 > os8.bmp", "os8.bmp"},
        {"netpbm_gif_2colours", "ppmtopgm base.ppm | pamthreshold | pamtogif > ng2.gif", "ng2.gif"},
        {"netpbm_gif_transparent", "pnmquant 16 base.ppm | pamtogif -transparent=rgb:ff/ff/ff > ngt.gif", "ngt.gif"},
        {"netpbm_png_palette", "pnmquant 16 base.ppm | pnmtopng -palette=/dev/null > npp.png 2>/dev/null || pnmquant 16 base.ppm | pnmtopng > npp.png",
         "npp.png"},
        {"netpbm_png_interlaced_grey", "ppmtopgm base.ppm | pnmtopng -interlace > npi.png", "npi.png"},
        {"magick_png_grey_2bit", "convert base.ppm -colorspace Gray -depth 2 png:pg2.png", "pg2.png"},
        // 16 bits a sample with alpha: a sample may differ by one (the colour of a pixel that is
        // not opaque is rounded once more on its way to 8 bits)
        {"magick_png_grey_alpha16", "convert base.ppm -colorspace Gray -alpha set -channel A -fx 'j/h' png:pga.png",
         "pga.png", nullptr, 1},
        {"magick_png_grey_alpha8", "convert base.ppm -colorspace Gray -alpha set -channel A -fx 'j/h' -depth 8 png:pgd.png",
         "pgd.png"},
        {"magick_png_rgba16", "convert base.ppm -alpha set -channel A -fx 'j/h' -depth 16 png:pge.png", "pge.png", nullptr, 1},
        {"magick_png_grey16", "convert base.ppm -colorspace Gray -depth 16 png:pgf.png", "pgf.png"},
        {"magick_png_palette_trns", "convert base.ppm -colors 8 -transparent-color red -fuzz 20% -transparent white png8:ptr.png",
         "ptr.png"},
    };
    return b;
}

class WholePictures : public OutsideFixture, public ::testing::WithParamInterface<Base> {};

// Drawn as ImageMagick draws it, at its size (a GIF's frame at its place on its screen).
TEST_P(WholePictures, AreDrawnAsImageMagickDrawsThem)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null && command -v "
                                  "jpegtran >/dev/null && command -v pamtogif >/dev/null && test -f "
                                  "/usr/share/color/icc/ghostscript/default_rgb.icc") == 0,
                      "ImageMagick, libjpeg's tools, netpbm and Ghostscript's colour profiles");
    const Base& b = GetParam();
    const std::string bytes = made(b.make, b.file);
    ASSERT_FALSE(bytes.empty()) << b.make;
    const std::string f(b.file);
    const std::string ext = f.substr(f.rfind('.')) == ".png" ? ".jpg" : f.substr(f.rfind('.'));
    dir->write("whole" + ext, bytes);
    const Ref ref = magick_ref(dir->file("whole" + ext).string());
    ASSERT_FALSE(ref.rgba.empty()) << ref.said;
    EXPECT_EQ(ref.said, "");
    const std::optional<QImage> img = draw(bytes, ext);
    ASSERT_TRUE(img.has_value()) << "refused";
    EXPECT_TRUE(shows(*img, ref, b.tolerance)) << how(*img, ref);
}

INSTANTIATE_TEST_SUITE_P(Writers, WholePictures, ::testing::ValuesIn(whole_bases()),
                         [](const ::testing::TestParamInfo<Base>& i) { return std::string(i.param.name); });

}   // namespace

// ---- the user's way: chosen with "Karte kalibrieren" ----

namespace {

const char* const kPathCases[] = {"rle4", "bitfields565", "pamtogif_nolzw", "gif_full_table", "jpeg_progressive_restart"};

class OutsidePath : public OutsidePathFixture, public ::testing::WithParamInterface<int> {};

// Whole pictures of the layouts above, chosen to calibrate: shown without a word, as ImageMagick
// draws them.
TEST_P(OutsidePath, WholePicturesChosenToCalibrateAreShownWithoutAWord)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v pamtogif >/dev/null") == 0,
                      "ImageMagick and netpbm");
    const std::string what = kPathCases[GetParam()];
    std::string bytes, as = ".bmp";
    int tolerance = 0;
    if (what == "rle4") {
        bytes = rle4_of(made("convert base.ppm -colors 16 -type palette bmp3:r4.bmp", "r4.bmp"));
    } else if (what == "bitfields565") {
        bytes = bitfields565_40(made("convert base.ppm -colors 16 -type palette bmp3:bf.bmp", "bf.bmp"));
        tolerance = 7;
    } else if (what == "pamtogif_nolzw") {
        bytes = made("pnmquant 64 base.ppm | pamtogif -nolzw > pgn.gif", "pgn.gif"), as = ".gif";
    } else if (what == "gif_full_table") {
        bytes = full_table_gif(""), as = ".gif";
    } else {
        bytes = made("cjpeg -progressive -restart 1 -outfile jpr.jpg base.ppm", "jpr.jpg"), as = ".jpg";
    }
    dir->write("ref" + as, bytes);
    const Ref ref = magick_ref(dir->file("ref" + as).string());
    ASSERT_FALSE(ref.rgba.empty()) << ref.said;
    const auto [named, shown] = calibrate("scan" + as, bytes);
    EXPECT_FALSE(named);
    EXPECT_TRUE(app::cal_mode);
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shows(*shown, ref, tolerance)) << how(*shown, ref);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutsidePath, ::testing::Range(0, int(std::size(kPathCases))),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(kPathCases[i.param]); });

}   // namespace

// ---- pictures Qt's own writers make ----

namespace {

class QtWritten : public OutsideFixture {};

// Each written by QImageWriter from the base picture (read by ImageMagick into 8-bit RGB) in a
// format and with options a program built on Qt may use, and drawn as ImageMagick draws the file.
TEST_F(QtWritten, PicturesWrittenByQtAreDrawnAsImageMagickDrawsThem)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    made("convert base.ppm -depth 8 rgb:base.rgb", "base.rgb");
    const std::string rgb = dir->read("base.rgb");
    ASSERT_EQ(rgb.size(), size_t(100 * 75 * 3));
    QImage base(100, 75, QImage::Format_RGB888);
    for (int y = 0; y < 75; ++y) std::memcpy(base.scanLine(y), rgb.data() + size_t(y) * 300, 300);
    struct Case {
        const char* what;
        QImage image;
        const char* format;
        const char* as;
        int quality = -1;
        bool progressive = false, optimized = false;
    };
    const std::vector<Case> cases = {
        {"BMP 24-bit", base.convertToFormat(QImage::Format_RGB32), "bmp", ".bmp"},
        {"BMP 32-bit with alpha", base.convertToFormat(QImage::Format_ARGB32), "bmp", ".bmp"},
        {"BMP 8-bit", base.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither), "bmp", ".bmp"},
        {"BMP 1-bit", base.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither), "bmp", ".bmp"},
        {"BMP of grey levels", base.convertToFormat(QImage::Format_Grayscale8), "bmp", ".bmp"},
        {"JPEG", base, "jpeg", ".jpg", 85},
        {"JPEG at quality 100", base, "jpeg", ".jpg", 100},
        {"JPEG at quality 1", base, "jpeg", ".jpg", 1},
        {"JPEG progressive", base, "jpeg", ".jpg", 75, true},
        {"JPEG optimised", base, "jpeg", ".jpg", 75, false, true},
        {"JPEG of grey levels", base.convertToFormat(QImage::Format_Grayscale8), "jpeg", ".jpg", 75},
        {"PNG", base, "png", ".jpg"},
        {"PNG of 8-bit colour numbers", base.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither), "png", ".bmp"},
        {"PNG of 16-bit grey levels", base.convertToFormat(QImage::Format_Grayscale16), "png", ".jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("qt_") + std::to_string(++files_) + c.as;
        QImageWriter w(QString::fromStdString(dir->file(name).string()), c.format);
        if (c.quality >= 0) w.setQuality(c.quality);
        w.setProgressiveScanWrite(c.progressive);
        w.setOptimizedWrite(c.optimized);
        ASSERT_TRUE(w.write(c.image)) << w.errorString().toStdString();
        const Ref ref = magick_ref(dir->file(name).string());
        ASSERT_FALSE(ref.rgba.empty()) << ref.said;
        EXPECT_EQ(ref.said, "");
        const std::optional<QImage> img = draw(dir->read(name), c.as);
        ASSERT_TRUE(img.has_value()) << "refused";
        EXPECT_TRUE(shows(*img, ref, 0)) << how(*img, ref);
    }
}

}   // namespace

// ---- whole pictures laid out by hand in ways the standards allow ----

namespace {

// The first segment of marker `code` (after `skip` of them): the bytes inserted before it.
std::string before_marker(const std::string& j, int code, const std::string& bytes, int skip = 0)
{
    for (size_t p = 2; p + 1 < j.size(); ++p)
        if (uint8_t(j[p]) == 0xFF && uint8_t(j[p + 1]) == code && skip-- == 0) return j.substr(0, p) + bytes + j.substr(p);
    return {};
}
// A 24-bit BMP that carries a colour table of `n` entries (the colour count saying n): a list of
// colours to show it with on a display of few, which the pixels do not use.
std::string with_table(const std::string& b, size_t n)
{
    const size_t off = le(b, 10, 4);
    std::string table;
    for (size_t i = 0; i < n; ++i) table += std::string{char(i * 16), char(255 - i * 16), char(i * 7), 0};
    std::string c = b.substr(0, off) + table + b.substr(off);
    c = le_put(c, 10, 4, off + table.size());
    c = le_put(c, 46, 4, n);
    return le_put(c, 2, 4, c.size());
}

class HandLaid : public OutsideFixture {};

TEST_F(HandLaid, WholePicturesInLayoutsTheStandardsAllowAreDrawnAsImageMagickDrawsThem)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null && command -v cjpeg >/dev/null") == 0,
                      "ImageMagick and cjpeg");
    const std::string j = made("cjpeg -quality 85 -outfile j.jpg base.ppm", "j.jpg");
    const std::string jp = made("cjpeg -quality 85 -progressive -outfile jp.jpg base.ppm", "jp.jpg");
    const std::string b24 = made("convert base.ppm bmp3:b24.bmp", "b24.bmp");
    struct Case {
        const char* what;
        std::string bytes;
        const char* as;
    };
    const std::vector<Case> cases = {
        {"JPEG with a restart interval of 0 (none) said", before_marker(j, 0xDA, std::string("\xFF\xDD\x00\x04\x00\x00", 6)),
         ".jpg"},
        {"JPEG whose restart interval is longer than its blocks",
         made("cjpeg -quality 85 -restart 1000B -outfile jl.jpg base.ppm", "jl.jpg"), ".jpg"},
        {"JPEG with fill bytes before its scan and its end marker",
         [&] {
             std::string c = before_marker(j, 0xDA, std::string("\xFF\xFF", 2));
             return c.substr(0, c.size() - 2) + std::string("\xFF\xFF\xFF\xD9", 4);
         }(),
         ".jpg"},
        {"progressive JPEG with a comment between its scans",
         before_marker(jp, 0xDA, std::string("\xFF\xFE\x00\x07hello", 9), 3), ".jpg"},
        {"progressive JPEG with an application segment between its scans",
         before_marker(jp, 0xDA, std::string("\xFF\xE5\x00\x06" "abcd", 8), 5), ".jpg"},
        {"JPEG with its tables between frame header and scan and a comment there",
         before_marker(j, 0xDA, std::string("\xFF\xFE\x00\x04ok", 6)), ".jpg"},
        {"24-bit BMP carrying a table of 16 colours", with_table(b24, 16), ".bmp"},
        {"24-bit BMP carrying a table of 256 colours", with_table(b24, 256), ".bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        dir->write(std::string("ref") + std::to_string(++files_) + c.as, c.bytes);
        const Ref ref = magick_ref(dir->file(std::string("ref") + std::to_string(files_) + c.as).string());
        ASSERT_FALSE(ref.rgba.empty()) << ref.said;
        EXPECT_EQ(ref.said, "");
        const std::optional<QImage> img = draw(c.bytes, c.as);
        EXPECT_TRUE(img.has_value()) << "refused";
        if (img) {
            EXPECT_TRUE(shows(*img, ref, 0)) << how(*img, ref);
        }
    }
}

}   // namespace

// ---- GIF data as other encoders block and end it ----

namespace {

// The first frame's LZW data of a GIF (its sub-blocks joined), and where its blocks lie [from, to).
std::pair<std::string, std::pair<size_t, size_t>> gif_data(const std::string& g)
{
    size_t p = 13 + ((uint8_t(g[10]) & 0x80) ? size_t(3) << ((uint8_t(g[10]) & 7) + 1) : 0);
    while (p < g.size() && uint8_t(g[p]) == 0x21) {
        p += 2;
        while (p < g.size() && g[p] != 0) p += 1 + size_t(uint8_t(g[p]));
        ++p;
    }
    p += 10 + ((uint8_t(g[p + 9]) & 0x80) ? size_t(3) << ((uint8_t(g[p + 9]) & 7) + 1) : 0) + 1;   // past the code size
    const size_t from = p;
    std::string data;
    while (p < g.size() && g[p] != 0) {
        data += g.substr(p + 1, uint8_t(g[p]));
        p += 1 + size_t(uint8_t(g[p]));
    }
    return {data, {from, p + 1}};
}
// The GIF with its first frame's data `data` in blocks of `block` bytes.
std::string gif_reblocked(const std::string& g, const std::string& data, size_t block)
{
    const auto [old, at] = gif_data(g);
    std::string blocks;
    for (size_t i = 0; i < data.size(); i += block) {
        const std::string b = data.substr(i, block);
        blocks += char(b.size()) + b;
    }
    return g.substr(0, at.first) + blocks + std::string(1, '\0') + g.substr(at.second);
}

class GifBlocks : public OutsideFixture {};

TEST_F(GifBlocks, DataInShortBlocksOrWithBytesAfterItsEndCodeIsDrawnAsImageMagickDrawsIt)
{
    ROAMKIT_NEED_TOOL(std::system("command -v convert >/dev/null") == 0, "ImageMagick");
    for (const char* make : {"convert base.ppm g.gif", "convert base.ppm -colors 4 g.gif", "convert base.ppm -interlace GIF g.gif"}) {
        const std::string g = made(make, "g.gif");
        ASSERT_FALSE(g.empty());
        const std::string data = gif_data(g).first;
        ASSERT_GT(data.size(), 100u);
        const std::vector<std::pair<std::string, std::string>> cases = {
            {"blocks of 1 byte", gif_reblocked(g, data, 1)},
            {"blocks of 7 bytes", gif_reblocked(g, data, 7)},
            {"blocks of 254 bytes", gif_reblocked(g, data, 254)},
            {"3 zero bytes after the end code", gif_reblocked(g, data + std::string(3, '\0'), 255)},
        };
        for (const auto& [what, bytes] : cases) {
            SCOPED_TRACE(std::string(make) + ": " + what);
            dir->write("ref" + std::to_string(++files_) + ".gif", bytes);
            const Ref ref = magick_ref(dir->file("ref" + std::to_string(files_) + ".gif").string());
            ASSERT_FALSE(ref.rgba.empty()) << ref.said;
            EXPECT_EQ(ref.said, "");
            const std::optional<QImage> img = draw(bytes, ".gif");
            EXPECT_TRUE(img.has_value()) << "refused";
            if (img) {
                EXPECT_TRUE(shows(*img, ref, 0)) << how(*img, ref);
            }
        }
    }
}

}   // namespace
