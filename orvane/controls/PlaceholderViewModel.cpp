/*
 * Keeps the placeholder's kind, image and fill colour in step with its four inputs. Each setter
 * goes through set(), which ignores an equal value, announces inputChanged and then reruns
 * update(); update() ends by emitting changed.
 */
#include "PlaceholderViewModel.h"

#include "BlurHash.h"
#include "Color.h"

#include <algorithm>

PlaceholderViewModel::PlaceholderViewModel(QObject *parent)
    : QObject(parent)
{
}

template <typename T>
void PlaceholderViewModel::set(T &field, const T &value)
{
    // An unchanged value returns here, so it causes no signal and no new decode.
    if (field == value)
        return;
    field = value;
    emit inputChanged();
    update();
}

void PlaceholderViewModel::setBlurHash(const QString &value) { set(m_blurHash, value); }
void PlaceholderViewModel::setColor(const QString &value) { set(m_color, value); }
void PlaceholderViewModel::setPhotoWidth(double value) { set(m_width, value); }
void PlaceholderViewModel::setPhotoHeight(double value) { set(m_height, value); }

void PlaceholderViewModel::update()
{
    // Both outputs are cleared first, so a failed decode or an emptied input never leaves the
    // previous result showing.
    m_image = QImage();
    m_fillColor = QColor();
    if (!m_blurHash.isEmpty() && m_width > 0 && m_height > 0) {
        // The height follows the photo's proportion at 32 pixels wide. A 4000 x 3000 photo gives
        // 3000 / 4000 * 32 = 24. A 100 x 1000 photo gives 320, which is clamped to 128.
        const double height = std::clamp(m_height / m_width * blurWidth, 1.0, blurMaxHeight);
        if (auto decoded = BlurHash::decode(m_blurHash, blurWidth, height))
            m_image = std::move(*decoded);
    }
    if (!m_image.isNull()) {
        m_kind = BlurHashImage;
    } else if (!m_color.isEmpty()) {
        m_kind = FlatColor;
        m_fillColor = Color::fromRgbHex(m_color, 1.0);
    } else {
        m_kind = ImportingText;
    }
    emit changed();
}
