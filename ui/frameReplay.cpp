/*
 * Wraps a panel of hand-placed labels in a scroll area. The panel gets no layout here, so its size
 * comes from FitPanel, which has to run again whenever rows are added or moved. The vertical bar's
 * range follows the panel's height, and the remaining methods only read or move that bar.
 */
#include "ui/frameReplay.h"

#include <QLabel>
#include <QScrollBar>

namespace orv {

TReplayFrame::TReplayFrame(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("ReplayFrame1"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(Increment);

    Panel_ = new QWidget;
    Panel_->setObjectName(QStringLiteral("ReplayPanel"));
    PosLabel = new QLabel(QStringLiteral(">"), Panel_);
    PosLabel->setObjectName(QStringLiteral("PosLabel"));
    QFont bold(QStringLiteral("Tahoma"));
    bold.setPixelSize(11);
    bold.setBold(true);
    PosLabel->setFont(bold);
    PosLabel->setGeometry(0, 24, 9, 13);
    setWidget(Panel_); // the scroll area owns the panel
    FitPanel();
}

// Measures the panel's direct children, hidden ones included. With the marker alone the height is
// 24 + 13 + 3 = 40.
void TReplayFrame::FitPanel() {
    int bottom = 0;
    int right = 0;
    for (const QObject* child : Panel_->children())
        if (const auto* w = qobject_cast<const QWidget*>(child)) {
            bottom = std::max(bottom, w->geometry().bottom() + 1);
            right = std::max(right, w->geometry().right() + 1);
        }
    // Room for the vertical bar is kept even while it is hidden; the horizontal bar is always off,
    // so nothing could scroll to an overhang.
    const int scrollBar = verticalScrollBar()->sizeHint().width();
    Panel_->resize(std::max(right, viewport()->width() - scrollBar), bottom + 3);
}

void TReplayFrame::ScrollBy(int pixels) {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + pixels); // setValue keeps within the range
}

int TReplayFrame::ScrollPosition() const {
    return verticalScrollBar()->value();
}

void TReplayFrame::SetScrollPosition(int position) {
    verticalScrollBar()->setValue(position);
}

bool TReplayFrame::ScrollBarShown() const {
    return verticalScrollBar()->maximum() > 0;
}

} // namespace orv
