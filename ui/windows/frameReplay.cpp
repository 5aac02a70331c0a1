/*
 * Shows the replay's moves as labels on a scrolling panel and presents them to assistive
 * technology as a list with a child per row. SetRows hands over the labels, and the widget and the
 * accessible interfaces both read them through Rows. The current row is worked out from where the
 * marker stands, so code that moves PosLabel must call PositionShown afterwards to have the change
 * announced. A press from a screen reader goes the other way, through doAction and PressRow to the
 * callback that came with the rows.
 */
#include "ui/windows/frameReplay.h"
#include "ui/access/LeafAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>

#include <utility>

namespace orv {

namespace {

class TMoveListAccessible;

// One row of the list, a child of the list's interface.
class TMoveRowAccessible final : public TLeafAccessible {
public:
    TMoveRowAccessible(TMoveListAccessible& list, int index) : List_(list), Index_(index) {}

    bool isValid() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    const QLabel* Label() const;
    TMoveListAccessible& List_;
    // Zero-based and fixed, while the label is looked up anew at each call: after SetRows the same
    // interface speaks for whatever label now has this position.
    const int Index_;
};

class TMoveListAccessible final : public QAccessibleWidget {
public:
    explicit TMoveListAccessible(TReplayFrame* frame)
        : QAccessibleWidget(frame, QAccessible::List, QStringLiteral("Historie tahů")) {}
    // QAccessible owns the registered rows, so they are deleted by id; 0 marks a row that was
    // never asked for. The rows refer to this list and must not outlive it.
    ~TMoveListAccessible() override {
        for (const QAccessible::Id id : Ids_)
            if (id != 0)
                QAccessible::deleteAccessibleInterface(id);
    }

    TReplayFrame* Frame() const { return static_cast<TReplayFrame*>(widget()); }

    int childCount() const override { return static_cast<int>(Frame()->Rows().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // The ids only grow in number: after a shorter SetRows the surplus stays, out of reach
        // behind the range check above, and serves again when rows return.
        if (Ids_.size() < Frame()->Rows().size())
            Ids_.resize(Frame()->Rows().size(), 0);
        QAccessible::Id& id = Ids_[static_cast<std::size_t>(index)];
        if (id == 0)
            id = QAccessible::registerAccessibleInterface(
                new TMoveRowAccessible(const_cast<TMoveListAccessible&>(*this), index));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (std::size_t i = 0; i < Ids_.size(); ++i)
            if (Ids_[i] != 0 && QAccessible::accessibleInterface(Ids_[i]) == child)
                return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const auto& rows = Frame()->Rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (QRect(rows[i]->mapToGlobal(QPoint(0, 0)), rows[i]->size()).contains(x, y))
                return child(static_cast<int>(i));
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        return Frame()->hasFocus() ? child(Frame()->CurrentRow()) : nullptr;
    }

private:
    mutable std::vector<QAccessible::Id> Ids_;
};

// The list is asked first because Label goes through the frame, which no longer exists once the
// list is invalid.
bool TMoveRowAccessible::isValid() const {
    return List_.isValid() && Label() != nullptr;
}

QWindow* TMoveRowAccessible::window() const {
    return List_.window();
}

QAccessibleInterface* TMoveRowAccessible::parent() const {
    return &List_;
}

const QLabel* TMoveRowAccessible::Label() const {
    const auto& rows = List_.Frame()->Rows();
    return Index_ < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(Index_)]
                                                  : nullptr;
}

QString TMoveRowAccessible::text(QAccessible::Text t) const {
    const QLabel* label = Label();
    if (label == nullptr || t != QAccessible::Name)
        return {};
    return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
}

QRect TMoveRowAccessible::rect() const {
    const QLabel* label = Label();
    return label != nullptr ? QRect(label->mapToGlobal(QPoint(0, 0)), label->size()) : QRect();
}

QAccessible::State TMoveRowAccessible::state() const {
    QAccessible::State s;
    const TReplayFrame* frame = List_.Frame();
    const bool current = frame->CurrentRow() == Index_;
    s.selectable = true;
    s.focusable = true;
    s.selected = current;
    s.focused = current && frame->hasFocus();
    s.invisible = !frame->isVisible();
    return s;
}

void TMoveRowAccessible::doAction(const QString& name) {
    if (name == pressAction())
        List_.Frame()->PressRow(Index_);
}

// Null tells Qt to look elsewhere for an interface. The type is tested by dynamic_cast since the
// class has no Q_OBJECT and so reports its base's class name.
QAccessibleInterface* MoveListFactory(const QString&, QObject* object) {
    auto* frame = object != nullptr && object->isWidgetType()
                      ? dynamic_cast<TReplayFrame*>(static_cast<QWidget*>(object))
                      : nullptr;
    return frame != nullptr ? new TMoveListAccessible(frame) : nullptr;
}

void TellRow(TReplayFrame& frame, int row, QAccessible::Event type) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&frame);
    QAccessibleInterface* target = list != nullptr ? list->child(row) : nullptr;
    if (target == nullptr)
        return;
    if (type == QAccessible::StateChanged) {
        // The event names the flags that changed, not their new values; the client reads those
        // from state. The row losing the selection and the row gaining it thus send the same
        // event.
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(target, changed);
        QAccessible::updateAccessibility(&event);
        return;
    }
    QAccessibleEvent event(target, type);
    QAccessible::updateAccessibility(&event);
}

} // namespace

TReplayFrame::TReplayFrame(QWidget* parent) : QScrollArea(parent) {
    // Factories serve the whole process, so the static installs this one once, with the first
    // frame.
    static const bool installed = [] {
        QAccessible::installFactory(MoveListFactory);
        return true;
    }();
    (void)installed;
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

TReplayFrame::~TReplayFrame() {
    // The labels go with the panel after this: no row may be read from them meanwhile.
    Rows_.clear();
}

// QRect's bottom is top + height - 1, hence the + 1: the marker alone, at 24 and 13 high, gives 37
// and a panel of 40. Labels added later count only after another call.
void TReplayFrame::FitPanel() {
    int bottom = 0;
    int right = 0;
    for (const QObject* child : Panel_->children())
        if (const auto* w = qobject_cast<const QWidget*>(child)) {
            bottom = std::max(bottom, w->geometry().bottom() + 1);
            right = std::max(right, w->geometry().right() + 1);
        }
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

void TReplayFrame::SetRows(std::vector<QLabel*> rows, std::function<void(QLabel*)> pressed) {
    Rows_ = std::move(rows);
    Pressed_ = std::move(pressed);
    // The marker's present row counts as told, so filling the list announces nothing; this comes
    // after Rows_ is set because CurrentRow searches it.
    ToldRow_ = CurrentRow();
}

// The match is exact: a marker at 24 is beside a row at 25, not one at 26. Without a match, or
// without rows, the answer is -1.
int TReplayFrame::CurrentRow() const {
    // The marker stands 1 pixel above the top of its row.
    for (std::size_t i = 0; i < Rows_.size(); ++i)
        if (Rows_[i]->y() == PosLabel->y() + 1)
            return static_cast<int>(i);
    return -1;
}

// Going from row 2 to 3 sends a state change for 2, then for 3, then the focus for 3 if the frame
// has it. While no assistive technology is active ToldRow_ stays behind, so the next active call
// still compares with the row last told.
void TReplayFrame::PositionShown() {
    const int row = CurrentRow();
    if (!QAccessible::isActive() || row == ToldRow_)
        return;
    if (ToldRow_ >= 0)
        TellRow(*this, ToldRow_, QAccessible::StateChanged);
    ToldRow_ = row;
    if (row < 0)
        return;
    TellRow(*this, row, QAccessible::StateChanged);
    if (hasFocus())
        TellRow(*this, row, QAccessible::Focus);
}

void TReplayFrame::PressRow(int index) {
    if (Pressed_ && index >= 0 && index < static_cast<int>(Rows_.size()))
        Pressed_(Rows_[static_cast<std::size_t>(index)]);
}

void TReplayFrame::focusInEvent(QFocusEvent* event) {
    QScrollArea::focusInEvent(event);
    // After Qt has told of the list's own focus: the current row is the one focused.
    QTimer::singleShot(0, this, [this] {
        // The state is tested again when the timer fires, as the focus may have moved on by then;
        // naming this frame as the context drops the call if it is destroyed first.
        if (QAccessible::isActive() && hasFocus() && CurrentRow() >= 0)
            TellRow(*this, CurrentRow(), QAccessible::Focus);
    });
}

} // namespace orv
