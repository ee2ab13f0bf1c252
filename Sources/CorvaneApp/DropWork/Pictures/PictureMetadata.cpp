/*
 * Carries picture metadata through exiv2: the EXIF, XMP and IPTC blocks of an encoded picture go
 * over to a file, position fields come out of a file, and a resolution is read. Sources arrive as
 * bytes in memory, while target files are rewritten in place. Copying and reading turn an exiv2
 * error into their empty or false result; removing the location throws instead, so a picture that
 * may still hold its position is not taken for a stripped one.
 */
#include "CorvaneApp/DropWork/Pictures/PictureMetadata.hpp"

// exiv2 0.27 hands its images out as std::auto_ptr; the warning is about its interface, not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#include <stdexcept>

namespace corvane {

namespace {

Exiv2::Image::AutoPtr openBytes(const std::string& bytes) {
    return Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.data()),
                                     static_cast<long>(bytes.size()));
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

bool PictureMetadata::copy(const std::string& source, const std::filesystem::path& at) {
    try {
        Exiv2::Image::AutoPtr from = openBytes(source);
        if (!from.get()) return false;
        from->readMetadata();
        // A source with nothing to carry counts as done, and the target is not even opened.
        if (from->exifData().empty() && from->xmpData().empty() && from->iptcData().empty()) return true;
        Exiv2::Image::AutoPtr to = Exiv2::ImageFactory::open(at.string());
        if (!to.get()) return false;
        // The set calls below replace whole blocks, and the write puts out the blocks held in
        // memory. The target's own are therefore loaded first, so that a block the source lacks
        // stays as it was.
        to->readMetadata();
        bool any = false;
        if (to->supportsMetadata(Exiv2::mdExif) && !from->exifData().empty()) {
            to->setExifData(from->exifData());
            any = true;
        }
        if (to->supportsMetadata(Exiv2::mdXmp) && !from->xmpData().empty()) {
            to->setXmpData(from->xmpData());
            any = true;
        }
        if (to->supportsMetadata(Exiv2::mdIptc) && !from->iptcData().empty()) {
            to->setIptcData(from->iptcData());
            any = true;
        }
        if (any) to->writeMetadata();
        return true;
    } catch (const Exiv2::AnyError&) {
        return false;
    }
}

void PictureMetadata::removeLocation(const std::filesystem::path& at) {
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(at.string());
        if (!image.get()) throw std::runtime_error("exiv2 does not open this picture");
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        // erase() gives the entry after the erased one, so the loop steps on by itself only when
        // it keeps an entry.
        for (auto it = exif.begin(); it != exif.end();)
            it = startsWith(it->key(), "Exif.GPSInfo.") ? exif.erase(it) : std::next(it);
        Exiv2::XmpData& xmp = image->xmpData();
        for (auto it = xmp.begin(); it != xmp.end();)
            it = startsWith(it->key(), "Xmp.exif.GPS") ? xmp.erase(it) : std::next(it);
        image->writeMetadata();
    } catch (const Exiv2::AnyError& error) {
        throw std::runtime_error(error.what());
    }
}

std::optional<double> PictureMetadata::exifResolution(const std::string& source) {
    try {
        Exiv2::Image::AutoPtr image = openBytes(source);
        if (!image.get()) return std::nullopt;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        const auto resolution = exif.findKey(Exiv2::ExifKey("Exif.Image.XResolution"));
        if (resolution == exif.end()) return std::nullopt;
        const Exiv2::Rational value = resolution->toRational();
        if (value.second == 0 || value.first <= 0) return std::nullopt;
        double dpi = static_cast<double>(value.first) / value.second;
        const auto unit = exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
        // Unit 3 is the centimetre in EXIF: 118 dots per centimetre become 118 × 2.54 = 299.72 per
        // inch. Without a unit field the value stands as per inch.
        if (unit != exif.end() && unit->toLong() == 3) dpi *= 2.54;
        return dpi;
    } catch (const Exiv2::AnyError&) {
        return std::nullopt;
    }
}

}  // namespace corvane

#pragma GCC diagnostic pop
