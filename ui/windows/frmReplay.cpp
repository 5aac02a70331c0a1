/*
 * Turns button clicks, list clicks and timer ticks into moves of the replay controller, then
 * brings the marker, the list and the screen reader into line with it. Single steps shift the
 * marker by one row pitch, while a jump sets it from the clicked row. Automatic play has no
 * stepping code of its own: each tick clicks DalsiButton, and Timer1 being active is the only
 * record that play is on. Whichever way the position changes, the controller and the marker move
 * first and PositionShown comes last, because the spoken text is read back from the controller.
 */
#include "ui/windows/frmReplay.h"

#include "game/Replay.h"
#include "game/Texts.h"
#include "ui/access/BoardAccessible.h"
#include "ui/shared/Guard.h"
#include "ui/shared/Help.h"
#include "ui/shared/Placement.h"
#include "ui/windows/frameReplay.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace orv {

namespace {

// A row of the move list; a click on it goes to the window's LabelClick.
class TMoveLabel final : public QLabel {
public:
    TMoveLabel(const QString& text, QWidget* parent, TReplayForm& form)
        : QLabel(text, parent), Form_(form) {}

protected:
    // Acts on the press, not the release. The base handler is not called, so the event stays
    // accepted and does not travel on to the panel.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            Guarded(&Form_, [this] { Form_.LabelClick(this); });
    }

private:
    TReplayForm& Form_;
};

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setAutoDefault(false);
    return b;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    return l;
}

// The window itself is a window for assistive technology, not a nameless pane.
QAccessibleInterface* ReplayWindowFactory(const QString&, QObject* object) {
    // The class has no Q_OBJECT, so its Qt class name cannot identify it and the C++ type is
    // tested instead. The widget check must come first, as it makes the static_cast valid. For
    // other objects the null result lets Qt ask its other factories.
    auto* form = object != nullptr && object->isWidgetType()
                     ? dynamic_cast<TReplayForm*>(static_cast<QWidget*>(object))
                     : nullptr;
    return form != nullptr ? new QAccessibleWidget(form, QAccessible::Window) : nullptr;
}

} // namespace

TReplayForm::TReplayForm(TReplay& replay, QWidget& mainWindow, std::function<void()> closed,
                         std::function<TShownMove()> shownMove)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      Replay_(replay), MainWindow_(mainWindow), Closed_(std::move(closed)),
      ShownMove_(std::move(shownMove)) {
    // A function-local static runs its lambda once per process, so opening further windows does
    // not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(ReplayWindowFactory);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("ReplayForm"));
    setWindowTitle(QStringLiteral("Přehrávání partie"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    // Qt holds back the resize event of a hidden widget until it is shown. FormResize therefore
    // does not run here, where the child pointers are still unset.
    resize(232, 507);

    Timer1 = new QTimer(this); // off at creation
    Timer1->setObjectName(QStringLiteral("Timer1"));

    // In the order of their tab stops.
    ReplayFrame1 = new TReplayFrame(this);
    ReplayFrame1->setGeometry(8, 27, 132, 430);
    ZavritButton = MakeButton(this, "ZavritButton", QStringLiteral("Zavřít"), {149, 474, 75, 25});
    DalsiButton = MakeButton(this, "DalsiButton", QStringLiteral("Další tah"), {149, 27, 75, 25});
    ZpetButton = MakeButton(this, "ZpetButton", QStringLiteral("Zpět"), {149, 58, 75, 25});
    PrehratButton =
        MakeButton(this, "PrehratButton", QStringLiteral("Přehrát"), {149, 153, 75, 25});
    // The tag is the timer interval in milliseconds. Buttons with the same parent exclude each
    // other, so one choice toggles two of them.
    auto speed = [this](const char* name, const QString& text, int top, int tag) {
        auto* rb = new QRadioButton(text, this);
        rb->setObjectName(QLatin1String(name));
        rb->setGeometry(149, top, 75, 17);
        rb->setProperty("Tag", tag);
        // A click and the loss of focus both come here; only the checked one counts.
        connect(rb, &QRadioButton::toggled, this, [this, rb] { Rychlost1RBClick(rb); });
        return rb;
    };
    Rychlost1RB = speed("Rychlost1RB", QStringLiteral("nízká"), 219, 1500);
    Rychlost2RB = speed("Rychlost2RB", QStringLiteral("střední"), 242, 800);
    Rychlost3RB = speed("Rychlost3RB", QStringLiteral("vysoká"), 265, 350);
    // This already fires toggled and reaches Rychlost1RBClick, so Timer1 has to exist by now.
    Rychlost2RB->setChecked(true);
    ZacatekButton =
        MakeButton(this, "ZacatekButton", QStringLiteral("Na začátek"), {149, 122, 75, 25});
    Label1 = MakeLabel(this, "Label1", QStringLiteral("Historie tahů:"), {8, 8, 100, 13});
    Label2 = MakeLabel(this, "Label2", QStringLiteral("Rychlost:"), {149, 200, 60, 13});
    // The steps move the replay controller: guarded like every handler of the game.
    auto guarded = [this](void (TReplayForm::*handler)()) {
        return GuardedSlot(this, [this, handler] { (this->*handler)(); });
    };
    connect(ZavritButton, &QPushButton::clicked, this, guarded(&TReplayForm::ZavritButtonClick));
    connect(DalsiButton, &QPushButton::clicked, this, guarded(&TReplayForm::DalsiButtonClick));
    connect(ZpetButton, &QPushButton::clicked, this, guarded(&TReplayForm::ZpetButtonClick));
    connect(PrehratButton, &QPushButton::clicked, this, guarded(&TReplayForm::PrehratButtonClick));
    connect(ZacatekButton, &QPushButton::clicked, this, guarded(&TReplayForm::ZacatekButtonClick));
    connect(Timer1, &QTimer::timeout, this, guarded(&TReplayForm::Timer1Timer));

    // The wheel scrolls the list by its increment wherever the pointer is over the window.
    ReplayFrame1->viewport()->installEventFilter(this);
    ReplayFrame1->verticalScrollBar()->installEventFilter(this);

    BindHelpKey(this, [] { return HelpContext; });
    ApplySizeLimits(FrameMargins(*this));
    // Has to come last: it reads the height of Label1 and the tag of Rychlost2RB, and fills and
    // focuses ReplayFrame1.
    FormCreate();
}

TReplayForm::~TReplayForm() {
    Timer1->stop();
}

// With Label1 13 pixels high this gives 16. It has to equal the distance between the rows' tops,
// or the marker drifts off its row as the steps add up.
int TReplayForm::Pitch() const {
    return Label1->height() + 3;
}

void TReplayForm::FormCreate() {
    FillReplayList();
    Timer1->setInterval(Rychlost2RB->property("Tag").toInt());
    // The keyboard starts in the list, the first of the tab order.
    ReplayFrame1->setFocus(Qt::OtherFocusReason);
}

// Meant to run once, since it appends to MoveLabels_ without clearing it. Tag -1 marks the row
// before the first move; moves count from 0, so the row tagged 0 is named MoveLabel1 and read out
// as move 1.
void TReplayForm::FillReplayList() {
    QWidget* panel = ReplayFrame1->Panel();
    // The fonts that stand in for the layout's own run wider: slightly condensed, the widest
    // move texts still end left of the scroll bar.
    QFont rowFont = font();
    rowFont.setStretch(90);
    for (const TReplayRow& row : Replay_.ReplayRows(Label1->height())) {
        auto* label = new TMoveLabel(QString::fromStdString(row.Text), panel, *this);
        label->setFont(rowFont);
        label->setObjectName(QStringLiteral("MoveLabel%1").arg(row.Tag + 1));
        label->setProperty("Tag", row.Tag);
        if (row.Tag >= 0)
            label->setAccessibleName(
                QString::fromStdString(ReplayRowText(row.Tag + 1, row.From, row.To)));
        label->adjustSize();
        // Only the width measured by adjustSize is kept; the height is forced to that of Label1 so
        // that the rows stay even.
        label->setGeometry(14, row.Top, label->width(), Label1->height());
        if (row.Tag >= 0) {
            const QColor fill(QRgb(row.Colour));
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, fill);
            // Dark fills (black for moves read from a file) get light text to stay legible.
            palette.setColor(QPalette::WindowText, fill.lightness() < 110 ? Qt::white : Qt::black);
            label->setPalette(palette);
            label->setAutoFillBackground(true);
        }
        label->setCursor(Qt::PointingHandCursor);
        MoveLabels_.push_back(label);
    }
    ReplayFrame1->PosLabel->move(ReplayFrame1->PosLabel->x(), 2);
    ReplayFrame1->FitPanel();
    // Handed over only now that the list is complete. Choosing a row through the frame ends in the
    // same LabelClick as a mouse press.
    ReplayFrame1->SetRows(MoveLabels_, [this](QLabel* label) {
        Guarded(this, [this, label] { LabelClick(label); });
    });
}

// The starting row is no move, so 41 labels mean 40 moves. Without a ShownMove_ callback a default
// TShownMove is passed on.
QString TReplayForm::PositionText() const {
    const TShownMove move = ShownMove_ ? ShownMove_() : TShownMove{};
    const auto moves = static_cast<int32_t>(MoveLabels_.size()) - 1;
    return QString::fromStdString(ReplayPositionText(Replay_.Position(), moves, move));
}

void TReplayForm::PositionShown() {
    ReplayFrame1->PositionShown();
    Say(PositionText());
}

void TReplayForm::Say(const QString& text) {
    LastSaid_ = text;
    SpeakToScreenReader(*this, text);
}

// The limits are applied first because minimumHeight() is read below. With margins of 4 at the
// sides and bottom and 30 on top, a main window 600 high gives a client height of 566. One only
// 300 high would give 266, so the minimum of 360 - 34 = 326 wins.
void TReplayForm::PlaceBeside(const QWidget& main) {
    // Until the window manager has framed this window, the frame of the main window stands in.
    const QMargins m = FrameMargins(*this);
    PlacedWith_ = m;
    ApplySizeLimits(m);
    const QRect outer = OuterFrame(main);
    const int clientHeight = std::max(outer.height() - m.top() - m.bottom(), minimumHeight());
    const QRect beside(outer.left() - OuterWidth, outer.top(), OuterWidth,
                       clientHeight + m.top() + m.bottom());
    PlaceFrame(*this, FitInto(beside, AvailableArea(main)), clientHeight);
}

// A report that arrives while the window is hidden returns early and does not count as the first
// one.
void TReplayForm::FollowFrame() {
    if (!isVisible())
        return;
    const QMargins m = FrameMargins(*this);
    if (!FrameReported_ && m != PlacedWith_) {
        PlaceBeside(MainWindow_);
    } else {
        // Placed already: only the limits follow the frame, the place and height stay.
        ApplySizeLimits(m);
    }
    FrameReported_ = true;
}

// The limits apply to the client area, so the frame is taken off: with side margins of 4 the width
// is 240 - 8 = 232.
void TReplayForm::ApplySizeLimits(const QMargins& m) {
    setFixedWidth(OuterWidth - m.left() - m.right());
    setMinimumHeight(MinimumOuterHeight - m.top() - m.bottom());
}

// When no step is left, running play is switched off through its own button, which also restores
// the caption. The end is announced only if play was off.
void TReplayForm::DalsiButtonClick() {
    if (Replay_.StepForward()) {
        ReplayFrame1->PosLabel->move(ReplayFrame1->PosLabel->x(),
                                     ReplayFrame1->PosLabel->y() + Pitch());
        ReplayFrame1->ScrollBy(Pitch());
        PositionShown();
    } else if (Timer1->isActive()) {
        PrehratButton->click();
    } else {
        Say(QString::fromStdString(ReplayEndText(false)));
    }
}

// Timer1 is left alone, so stepping back during play only sets it back and the next tick goes
// forward again.
void TReplayForm::ZpetButtonClick() {
    if (Replay_.StepBack()) {
        ReplayFrame1->PosLabel->move(ReplayFrame1->PosLabel->x(),
                                     ReplayFrame1->PosLabel->y() - Pitch());
        ReplayFrame1->ScrollBy(-Pitch());
        PositionShown();
    } else {
        Say(QString::fromStdString(ReplayEndText(true)));
    }
}

// The marker is set from the row's own top, not by Pitch, so a jump of any length lands exactly
// and later steps count from there.
void TReplayForm::LabelClick(QObject* sender) {
    const auto* label = qobject_cast<const QLabel*>(sender);
    if (label == nullptr)
        return;
    Replay_.GoToPosition(label->property("Tag").toInt());
    ReplayFrame1->PosLabel->move(ReplayFrame1->PosLabel->x(), label->y() - 1);
    PositionShown();
}

// Scrolls explicitly, since LabelClick contains no scroll call of its own. The row is found by its
// tag, not by its place in the list.
void TReplayForm::ZacatekButtonClick() {
    ReplayFrame1->SetScrollPosition(0);
    for (QLabel* label : MoveLabels_)
        if (label->property("Tag").toInt() == -1) {
            LabelClick(label);
            return;
        }
}

// The caption names what the next click will do. The first step comes one full interval after the
// start.
void TReplayForm::PrehratButtonClick() {
    if (Timer1->isActive()) {
        Timer1->stop();
        PrehratButton->setText(QStringLiteral("Přehrát"));
    } else {
        Timer1->start();
        PrehratButton->setText(QStringLiteral("Zastavit"));
    }
}

void TReplayForm::ZavritButtonClick() {
    close();
}

// Changing the interval of a running QTimer restarts its wait, so the next step comes a full new
// interval after the choice.
void TReplayForm::Rychlost1RBClick(QRadioButton* sender) {
    if (sender != nullptr && sender->isChecked())
        Timer1->setInterval(sender->property("Tag").toInt()); // also while playing
}

void TReplayForm::Timer1Timer() {
    DalsiButton->click();
}

// Each event scrolls by one fixed increment, whatever the size of delta: 120 and 30 move the list
// equally far. Zero, as from a purely horizontal wheel, does nothing.
void TReplayForm::MouseWheelHandler(int delta) {
    if (!ReplayFrame1->ScrollBarShown() || delta == 0)
        return;
    ReplayFrame1->ScrollBy(delta > 0 ? -TReplayFrame::Increment : TReplayFrame::Increment);
}

// The timer is stopped before the owner is told, so no tick steps a replay that is being ended.
// Closed_ comes last, and no member is touched after it.
void TReplayForm::closeEvent(QCloseEvent* event) {
    // The window is released once the current event has been handled.
    Timer1->stop();
    event->accept();
    if (Closed_)
        Closed_();
}

void TReplayForm::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window as "Zavřít" does, wherever the keyboard is in it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Guarded(this, [this] { ZavritButtonClick(); });
        return;
    }
    // L reads the position again, as on the board it reads the last move.
    if (event->key() == Qt::Key_L && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Say(PositionText());
        return;
    }
    // Keys with a modifier, such as Ctrl+L, also end up here.
    QWidget::keyPressEvent(event);
}

void TReplayForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

bool TReplayForm::event(QEvent* event) {
    if (event->type() == FrameExtentsChanged())
        FollowFrame();
    return QWidget::event(event);
}

void TReplayForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Beside the main window when it opens; afterwards it stays where and at the size the
    // person gives it.
    if (!Placed_)
        PlaceBeside(MainWindow_);
    Placed_ = true;
}

// The button must move first, because the list's height is taken from its new place. At height 600
// the button goes to 600 - 25 - 8 = 567 and the list, starting at 27, becomes 565 high, so their
// bottom edges line up.
void TReplayForm::FormResize() {
    ZavritButton->move(ZavritButton->x(), height() - ZavritButton->height() - 8);
    ReplayFrame1->resize(ReplayFrame1->width(),
                         ZavritButton->y() + ZavritButton->height() - ReplayFrame1->y());
}

void TReplayForm::wheelEvent(QWheelEvent* event) {
    MouseWheelHandler(event->angleDelta().y());
    event->accept();
}

// Returning true consumes the wheel event; otherwise the list or its scroll bar would scroll a
// second time by Qt's own step.
bool TReplayForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        MouseWheelHandler(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orv
