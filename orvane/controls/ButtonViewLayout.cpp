/*
 * Rebuilds the symbol, asset and label rectangles and the implicit size of a button's content from
 * its input properties. Each write that changes a value goes through set(), which emits
 * inputChanged and calls relayout(). relayout() clears and recomputes all three rectangles from
 * scratch, then signals only what actually moved. The constructor runs it once, so the defaults
 * are laid out before the first write.
 */
#include "ButtonViewLayout.h"


#include <QList>

ButtonViewLayout::ButtonViewLayout(QObject *parent)
    : QObject(parent)
{
    // With the defaults there are no parts, so implicitSize goes from the invalid default QSizeF
    // to (0, 0) here.
    relayout();
}

namespace {

// Sizes along the stack (main) and across it (cross).
struct Axis
{
    bool vertical;
    qreal main(const QSizeF &s) const { return vertical ? s.height() : s.width(); }
    qreal cross(const QSizeF &s) const { return vertical ? s.width() : s.height(); }
    QSizeF size(qreal main, qreal cross) const { return vertical ? QSizeF(cross, main) : QSizeF(main, cross); }
};

struct Part
{
    // Points at the member rectangle this part fills, so the placing loop writes m_symbolRect and
    // the others directly.
    QRectF *rect;
    QSizeF ideal;
    bool resizable;
    QSizeF size; // in this frame
};

// An unset size (invalid, e.g. -1 by -1) counts as an empty part instead of subtracting from the
// totals.
QSizeF valid(const QSizeF &s)
{
    return s.isValid() ? s : QSizeF(0, 0);
}

} // namespace

void ButtonViewLayout::relayout()
{
    const Axis axis{m_orientation == OrientationType::Vertical};
    // m_imageSize starts at -1, so any value from 0 up, including 0, gives square icons that do
    // not resize.
    const bool sized = m_imageSize >= 0;
    const QSizeF square(m_imageSize, m_imageSize);
    const QRectF before[] = {m_symbolRect, m_assetRect, m_labelRect};
    QList<Part> parts;
    // Cleared so that an absent part reports an empty rectangle; before keeps the old ones for the
    // change check at the end.
    m_symbolRect = m_assetRect = m_labelRect = QRectF();
    if (m_hasSymbol)
        parts.append({&m_symbolRect, sized ? square : valid(m_symbolSize), !sized, {}});
    if (m_hasAsset)
        parts.append({&m_assetRect, sized ? square : valid(m_assetSize), !sized, {}});
    if (m_hasLabel)
        parts.append({&m_labelRect, valid(m_labelSize), false, {}});

    // Spacing lies only between parts: three parts with spacing 8 give 16, and one part or none
    // gives 0.
    const qreal gaps = parts.isEmpty() ? 0 : m_spacing * qreal(parts.size() - 1);
    qreal idealMain = gaps, idealCross = 0, fixedMain = gaps, resizableMain = 0;
    int resizable = 0;
    for (const Part &p : parts) {
        idealMain += axis.main(p.ideal);
        idealCross = qMax(idealCross, axis.cross(p.ideal));
        if (p.resizable) {
            ++resizable;
            resizableMain += axis.main(p.ideal);
        } else {
            fixedMain += axis.main(p.ideal);
        }
    }
    const QSizeF ideal = axis.size(idealMain, idealCross);
    // For example, size (0, 40) in a row with ideal (100, 24) gives the frame (100, 40).
    const QSizeF frame(m_size.width() > 0 ? m_size.width() : ideal.width(),
                       m_size.height() > 0 ? m_size.height() : ideal.height());

    // Resizable icons share what the fixed parts leave along the stack, in proportion to their
    // own sizes (so the ideal frame gives each its own size), and fit into their share.
    const qreal room = qMax<qreal>(0, axis.main(frame) - fixedMain);
    qreal contentMain = gaps, contentCross = 0;
    for (Part &p : parts) {
        p.size = p.ideal;
        if (p.resizable && !p.ideal.isEmpty()) {
            // For example, room 60 and two resizable icons 20 and 40 long give shares 20 and 40;
            // if their lengths sum to 0, the room is split evenly.
            const qreal share = resizableMain > 0 ? room * axis.main(p.ideal) / resizableMain : room / resizable;
            // The aspect ratio is kept: a 20x20 icon with share 40 and frame cross 30 becomes
            // 30x30.
            p.size = p.ideal.scaled(axis.size(share, axis.cross(frame)), Qt::KeepAspectRatio);
        }
        contentMain += axis.main(p.size);
        contentCross = qMax(contentCross, axis.cross(p.size));
    }
    const QSizeF content = axis.size(contentMain, contentCross);

    // Content larger than the frame gives a negative origin, so the parts spill out on both sides.
    QPointF origin((frame.width() - content.width()) / 2, (frame.height() - content.height()) / 2);
    // Horizontal and vertical flags are tested independently, so AlignLeft | AlignBottom pins the
    // content to both.
    if (m_alignment & Qt::AlignLeft)
        origin.setX(0);
    else if (m_alignment & Qt::AlignRight)
        origin.setX(frame.width() - content.width());
    if (m_alignment & Qt::AlignTop)
        origin.setY(0);
    else if (m_alignment & Qt::AlignBottom)
        origin.setY(frame.height() - content.height());

    // The origin goes through Axis as a size, so that main and cross pick x or y by orientation.
    qreal at = axis.main(QSizeF(origin.x(), origin.y()));
    const qreal crossStart = axis.cross(QSizeF(origin.x(), origin.y()));
    for (Part &p : parts) {
        // Each part is centred across the stack within the thickest part's extent.
        const qreal crossAt = crossStart + (contentCross - axis.cross(p.size)) / 2;
        const QSizeF pos = axis.size(at, crossAt);
        *p.rect = QRectF(QPointF(pos.width(), pos.height()), p.size);
        at += axis.main(p.size) + m_spacing;
    }
    // Only real changes notify: the frame often follows the implicit size.
    if (ideal != m_implicitSize) {
        m_implicitSize = ideal;
        emit implicitSizeChanged();
    }
    if (before[0] != m_symbolRect || before[1] != m_assetRect || before[2] != m_labelRect)
        emit layoutChanged();
}
