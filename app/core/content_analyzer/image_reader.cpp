// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/content_analyzer/content_readers.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include "app/core/common/logger.h"
#include "app/core/content_analyzer/file_bytes.h"

#include <exiv2/exiv2.hpp>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace ordivane {

namespace content {

namespace {

// EXIF tag numbers (TIFF/EXIF 2.3).
constexpr uint16_t TAG_MAKE = 0x010f;
constexpr uint16_t TAG_MODEL = 0x0110;
constexpr uint16_t TAG_DATE_TIME = 0x0132;
constexpr uint16_t TAG_GPS_INFO = 0x8825;

quint16 read_be16(const QByteArray& bytes) {
    return static_cast<quint16>((static_cast<unsigned char>(bytes[0]) << 8) | static_cast<unsigned char>(bytes[1]));
}

// Number of colour components in a JPEG's frame header, or 0 when it cannot be found. Walks the
// marker segments by their lengths, so only a few bytes per segment are read.
int jpeg_component_count(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(2) != QByteArray("\xFF\xD8", 2)) {
        return 0;
    }
    for (int segments = 0; segments < 1000; ++segments) {
        const QByteArray marker = file.read(2);
        if (marker.size() < 2 || static_cast<unsigned char>(marker[0]) != 0xFF) {
            return 0;
        }
        const auto code = static_cast<unsigned char>(marker[1]);
        if (code == 0xFF) { // fill byte
            file.seek(file.pos() - 1);
            continue;
        }
        if (code == 0xD9 || code == 0xDA) { // end of image or start of scan: no frame header seen
            return 0;
        }
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) { // markers without a length
            continue;
        }
        const QByteArray length_bytes = file.read(2);
        if (length_bytes.size() < 2) {
            return 0;
        }
        const quint16 length = read_be16(length_bytes);
        const bool frame_header = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame_header) {
            const QByteArray header = file.read(6); // precision, height, width, component count
            return header.size() == 6 ? static_cast<unsigned char>(header[5]) : 0;
        }
        if (length < 2 || !file.seek(file.pos() + length - 2)) {
            return 0;
        }
    }
    return 0;
}

// The pixel layout as image libraries name it.
QString mode_name(QImage::Format format) {
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return QStringLiteral("1");
    case QImage::Format_Indexed8:
        return QStringLiteral("P");
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_Alpha8:
        return QStringLiteral("L");
    default:
        break;
    }
    return QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha ? QStringLiteral("RGBA")
                                                                                 : QStringLiteral("RGB");
}

QString exif_text(const Exiv2::Exifdatum& datum) {
    std::string value = datum.toString();
    while (!value.empty() && value.back() == '\0') {
        value.pop_back();
    }
    return QString::fromUtf8(value);
}

void read_exif(const QString& path, Partial& out) {
    const FileBytes bytes(path);
    auto image = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    if (exif.empty()) {
        return;
    }
    std::optional<QString> date_taken;
    std::optional<QString> make;
    std::optional<QString> model;
    bool gps = false;
    // The main directory and the EXIF sub-directory form one map keyed by tag number; a tag
    // repeated in the sub-directory wins, as it comes later.
    for (const Exiv2::Exifdatum& datum : exif) {
        const std::string group = datum.groupName();
        if (group == "GPSInfo") {
            gps = true; // the pointer to these entries was there
            continue;
        }
        if (group != "Image" && group != "Photo") {
            continue;
        }
        switch (datum.tag()) {
        case TAG_DATE_TIME:
            date_taken = exif_text(datum);
            break;
        case TAG_MAKE:
            make = exif_text(datum);
            break;
        case TAG_MODEL:
            model = exif_text(datum);
            break;
        case TAG_GPS_INFO:
            gps = true;
            break;
        default:
            break;
        }
    }
    if (date_taken) {
        out.metadata["date_taken"] = json_text(*date_taken);
    }
    if (make) {
        out.metadata["camera_make"] = json_text(*make);
    }
    if (model) {
        out.metadata["camera_model"] = json_text(*model);
    }
    if (gps) {
        out.metadata["has_gps"] = true;
    }
}

} // namespace

bool image_reader_available() {
    return !QImageReader::supportedImageFormats().isEmpty();
}

void read_image_properties(const QString& path, Partial& out) {
    QImageReader reader(path);
    reader.setAutoTransform(false);
    if (!reader.canRead()) {
        throw std::runtime_error(reader.errorString().toStdString());
    }
    const QSize size = reader.size();
    if (!size.isValid()) {
        throw std::runtime_error("cannot read the image size: " + reader.errorString().toStdString());
    }
    const QByteArray format = reader.format().toUpper();
    QString mode;
    if (format == "JPEG" && jpeg_component_count(path) == 4) {
        mode = QStringLiteral("CMYK"); // the JPEG reader reports these already converted to RGB
    } else if (format == "GIF") {
        mode = QStringLiteral("P"); // always palette based; the reader reports its decoded form
    } else if (reader.imageFormat() != QImage::Format_Invalid) {
        mode = mode_name(reader.imageFormat());
    } else {
        // This format's reader only knows its layout after decoding.
        QImageReader decoder(path);
        const QImage image = decoder.read();
        if (image.isNull()) {
            throw std::runtime_error(decoder.errorString().toStdString());
        }
        mode = mode_name(image.format());
    }
    out.metadata["width"] = size.width();
    out.metadata["height"] = size.height();
    out.metadata["format"] = format.toStdString();
    out.metadata["mode"] = mode.toStdString();
    if (format == "JPEG" || format == "PNG" || format == "TIFF") { // the formats that carry EXIF
        read_exif(path, out);
    }
}

QImage load_image_for_ocr(const QString& path, qint64 max_pixels) {
    QImageReader reader(path);
    const QSize size = reader.size();
    const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : 0;
    if (pixels > max_pixels) {
        // Only the JPEG reader decodes straight at a smaller size; the others decode the whole
        // image first and scale it in 32-bit colour, several times what one file may cost.
        if (reader.format() != "jpeg") {
            app_logger().warn("Text recognition of {} skipped: {}x{} pixels, more than its limit of {} for this format",
                              QFileInfo(path).fileName().toStdString(), size.width(), size.height(), max_pixels);
            return QImage();
        }
        const double scale = std::sqrt(double(max_pixels) / double(pixels));
        const QSize scaled(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale)));
        reader.setScaledSize(scaled);
        app_logger().debug("Image scaled from {}x{} to {}x{} for text recognition", size.width(), size.height(),
                           scaled.width(), scaled.height());
    }
    QImage image = reader.read();
    if (image.isNull()) {
        throw std::runtime_error(reader.errorString().toStdString());
    }
    if (image.hasAlphaChannel()) {
        // Transparent parts would otherwise turn black and swallow dark text.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = std::move(flat);
    }
    // The engine works on grey levels anyway; one byte a pixel keeps its copies small.
    return image.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace content

namespace {

constexpr const char* OCR_LANGUAGE = "eng"; // Tesseract's own default language

} // namespace

OcrEngine::OcrEngine() = default;
OcrEngine::~OcrEngine() = default;

bool OcrEngine::language_data_available() {
    // Tesseract resolves its data folder itself (TESSDATA_PREFIX, else its built-in default).
    // Initialising without a language loads no model, so this only learns that folder.
    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, "") != 0 || api.GetDatapath() == nullptr) {
        return false;
    }
    QString folder = QFile::decodeName(api.GetDatapath());
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    QFile data(folder + QLatin1String(OCR_LANGUAGE) + QLatin1String(".traineddata"));
    return data.open(QIODevice::ReadOnly) && data.size() > 0;
}

namespace {

bool recognition_cancelled(void* cancel, int /*words*/) {
    return static_cast<const content::CancelCheck*>(cancel)->cancelled();
}

std::string owned_text(char* text) {
    const std::unique_ptr<char[]> owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

// The confident words of the text blocks: words joined by a blank, lines by a line break,
// paragraphs and blocks by an empty line.
QString confident_text(tesseract::TessBaseAPI& api) {
    const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) {
        return QString();
    }
    std::string text;
    bool line_has_words = false;
    bool paragraph_has_words = false;
    const char* pending = ""; // separator owed before the next kept word
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_PARA) && paragraph_has_words) {
            pending = "\n\n";
            paragraph_has_words = false;
            line_has_words = false;
        } else if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) && line_has_words) {
            pending = "\n";
            line_has_words = false;
        }
        if (!tesseract::PTIsTextType(it->BlockType()) ||
            it->Confidence(tesseract::RIL_WORD) < OcrEngine::MIN_WORD_CONFIDENCE) {
            continue;
        }
        const std::string word = owned_text(it->GetUTF8Text(tesseract::RIL_WORD));
        if (word.empty()) {
            continue;
        }
        if (!text.empty()) {
            text += line_has_words ? " " : pending;
        }
        text += word;
        line_has_words = true;
        paragraph_has_words = true;
    } while (it->Next(tesseract::RIL_WORD));
    return QString::fromStdString(text).trimmed();
}

} // namespace

QString OcrEngine::recognise(const QImage& image, const QString& file_name, content::CancelCheck cancel,
                             std::chrono::milliseconds time_limit) {
    std::lock_guard lock(mutex_);
    if (cancel.cancelled()) { // cancelled while waiting for the engine
        app_logger().info("Text recognition of {} was cancelled", file_name.toStdString());
        return QString();
    }
    if (!api_) {
        if (init_failed_) {
            throw std::runtime_error("Tesseract could not be initialised");
        }
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        if (api->Init(nullptr, OCR_LANGUAGE) != 0) {
            init_failed_ = true;
            throw std::runtime_error("Tesseract could not be initialised");
        }
        // Layout analysis finds the text blocks, so a picture without text yields no words.
        api->SetPageSegMode(tesseract::PSM_AUTO);
        api_ = std::move(api);
    }
    if (image.format() != QImage::Format_Grayscale8) {
        throw std::runtime_error("unsupported pixel layout for recognition");
    }
    api_->SetImage(image.constBits(), image.width(), image.height(), 1, static_cast<int>(image.bytesPerLine()));
    // The engine keeps this binarised page for its own analysis, so counting costs one pass.
    Pix* binary = api_->GetThresholdedImage();
    l_int32 marks = 0;
    const bool counted = binary != nullptr && pixCountConnComp(binary, 8, &marks) == 0;
    pixDestroy(&binary);
    if (counted && marks > MAX_MARKS) {
        api_->Clear();
        app_logger().warn("Text recognition of {} skipped: {} separate marks, more than its limit of {}",
                          file_name.toStdString(), marks, MAX_MARKS);
        return QString();
    }
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = recognition_cancelled;
    monitor.cancel_this = &cancel;
    monitor.set_deadline_msecs(static_cast<std::int32_t>(time_limit.count()));
    const int failed = api_->Recognize(&monitor);
    const bool cancelled = cancel.cancelled();
    const bool timed_out = !cancelled && monitor.deadline_exceeded();
    QString text = confident_text(*api_);
    api_->Clear();
    if (cancelled) {
        app_logger().info("Text recognition of {} was cancelled", file_name.toStdString());
    } else if (timed_out) {
        app_logger().warn("Stopped reading {} at its limit of {} s of text recognition; kept what was read before it",
                          file_name.toStdString(), std::chrono::duration<double>(time_limit).count());
    } else if (failed != 0) {
        throw std::runtime_error("Tesseract could not recognise the image");
    }
    return text;
}

} // namespace ordivane
