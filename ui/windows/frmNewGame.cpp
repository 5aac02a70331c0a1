#include "ui/windows/frmNewGame.h"

#include "ui/access/BoardAccessible.h"
#include "ui/shared/Dialogs.h"
#include "ui/shared/Guard.h"
#include "ui/shared/Help.h"
#include "ui/shared/Placement.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>

namespace orv {

namespace {

// The desktop's style with a focus frame one can see: the control that has the keyboard gets
// a solid frame, two pixels wide, in the highlight colour (the style's own hint is a faint
// tint, and none at all before the first key).
class TFocusFrameStyle final : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameFocusRect) {
            Frame(option->rect, option->palette, painter);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element == CE_PushButton && (option->state & State_HasFocus))
            Frame(option->rect, option->palette, painter);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control == CC_ComboBox && (option->state & State_HasFocus))
            Frame(option->rect, option->palette, painter);
    }

private:
    static void Frame(const QRect& rect, const QPalette& palette, QPainter* painter) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        QPen pen(palette.color(QPalette::Active, QPalette::Highlight), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
};

} // namespace

QString HighStrengthNotice() {
    return QStringLiteral("Vysoká obtížnost je dostupná jen při hře 2 hráčů.\n"
                          "Pro počítačové hráče bude použita normální obtížnost.");
}

TNewGameForm::TNewGameForm(INewGameHost& mainForm)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      MainForm_(mainForm) {
    setObjectName(QStringLiteral("NewGameForm"));
    setWindowTitle(QStringLiteral("Nová hra"));
    setFixedSize(261, 307);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    // The fonts that stand in for the layout's own run wider; this keeps the controls' texts
    // within their boxes.
    font.setStretch(90);
    setFont(font);

    PocetGroup = new QGroupBox(QStringLiteral(" Počet hráčů "), this);
    PocetGroup->setObjectName(QStringLiteral("PocetGroup"));
    // The caption's padding is for the eye; a reader gets the words alone.
    PocetGroup->setAccessibleName(QStringLiteral("Počet hráčů"));
    PocetGroup->setGeometry(8, 8, 245, 49);
    const std::array<std::pair<const char*, int>, 4> counts{
        {{"Players2RB", 2}, {"Players3RB", 3}, {"Players4RB", 4}, {"Players6RB", 6}}};
    const std::array<int, 4> lefts{24, 77, 130, 184};
    std::array<QRadioButton*, 4> radios{};
    for (std::size_t i = 0; i < counts.size(); ++i) {
        auto* rb = new QRadioButton(QString::number(counts[i].second), PocetGroup);
        rb->setObjectName(QLatin1String(counts[i].first));
        rb->setProperty("Tag", counts[i].second);
        rb->setGeometry(lefts[i], 19, 33, 17);
        // Clicks and the arrow keys both toggle the button.
        connect(rb, &QRadioButton::toggled, this, [this, rb] { Players2RBClick(rb); });
        radios[i] = rb;
    }
    Players2RB = radios[0];
    Players3RB = radios[1];
    Players4RB = radios[2];
    Players6RB = radios[3];

    NastaveniGroup = new QGroupBox(QStringLiteral(" Nastavení hráčů "), this);
    NastaveniGroup->setObjectName(QStringLiteral("NastaveniGroup"));
    NastaveniGroup->setAccessibleName(QStringLiteral("Nastavení hráčů"));
    NastaveniGroup->setGeometry(8, 63, 245, 204);
    Label7 = new QLabel(QStringLiteral("Ovládání:"), NastaveniGroup);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setGeometry(51, 24, 60, 13);
    for (int i = 1; i <= 6; ++i) {
        auto* seat = new QLabel(QStringLiteral("%1:").arg(i), NastaveniGroup);
        seat->setObjectName(QStringLiteral("SeatLabel%1").arg(i));
        seat->setGeometry(24, 48 + 24 * (i - 1), 20, 13);
        auto* combo = new QComboBox(NastaveniGroup);
        combo->setObjectName(QStringLiteral("ComboBox%1").arg(i));
        combo->setProperty("Tag", i);
        combo->addItems({QStringLiteral("Hráč"), QStringLiteral("Počítač (střední obtížnost)"),
                         QStringLiteral("Počítač (vysoká obtížnost)")});
        combo->setCurrentIndex(0);
        if (i == 1 || i == 3)
            combo->setGeometry(51, 45 + 24 * (i - 1), 166, 21);
        else
            combo->setGeometry(50, 45 + 24 * (i - 1), 167, 21);
        // A screen reader names the box after its row's label. Orca reads a labelled box by
        // its label alone, without the chosen item: the label's accessible name carries both,
        // "1: Hráč".
        seat->setBuddy(combo);
        const auto name = [seat, combo, i] {
            seat->setAccessibleName(QStringLiteral("%1: %2").arg(i).arg(combo->currentText()));
        };
        name();
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, name] {
            name();
            // Qt does not have the reader say the new item of a closed box.
            if (combo->hasFocus())
                SpeakToScreenReader(*combo, combo->currentText());
        });
        ComboBoxes[static_cast<std::size_t>(i)] = combo;
    }

    OKBitBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBitBtn->setObjectName(QStringLiteral("OKBitBtn"));
    OKBitBtn->setGeometry(81, 273, 83, 27);
    OKBitBtn->setDefault(true);
    connect(OKBitBtn, &QPushButton::clicked, this, GuardedSlot(this, [this] { OKBitBtnClick(); }));
    StornoBitBtn = new QPushButton(QStringLiteral("Storno"), this);
    StornoBitBtn->setObjectName(QStringLiteral("StornoBitBtn"));
    StornoBitBtn->setGeometry(170, 273, 83, 27);
    StornoBitBtn->setAutoDefault(false);
    connect(StornoBitBtn, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(Players2RB, Players3RB);
    setTabOrder(Players3RB, Players4RB);
    setTabOrder(Players4RB, Players6RB);
    setTabOrder(Players6RB, ComboBoxes[1]);
    for (std::size_t i = 1; i < 6; ++i)
        setTabOrder(ComboBoxes[i], ComboBoxes[i + 1]);
    setTabOrder(ComboBoxes[6], OKBitBtn);
    setTabOrder(OKBitBtn, StornoBitBtn);

    BindHelpKey(this, [] { return HelpContext; });

    // The dialog opens with two players.
    Players2RB->setChecked(true);
    Players2RBClick(Players2RB);

    // Which control has the keyboard, seen at a glance.
    auto* focusStyle = new TFocusFrameStyle;
    focusStyle->setParent(this);
    setStyle(focusStyle);
    for (QWidget* w : findChildren<QWidget*>())
        w->setStyle(focusStyle);

    KeepCentredOnDesktop(*this);
}

std::array<bool, 7> TNewGameForm::SeatsFor(int n) {
    return {false, n != 4, n >= 4, n >= 3, n == 2 || n == 6, n >= 3, n >= 4};
}

void TNewGameForm::Players2RBClick(QRadioButton* sender) {
    if (sender == nullptr || !sender->isChecked())
        return;
    const std::array<bool, 7> seats = SeatsFor(sender->property("Tag").toInt());
    for (std::size_t i = 1; i <= 6; ++i)
        ComboBoxes[i]->setEnabled(seats[i]);
}

void TNewGameForm::OKBitBtnClick() {
    if (!MainForm_.ReplaceGame(this)) {
        reject();
        return;
    }
    for (int i = 1; i <= 6; ++i) {
        QComboBox* combo = ComboBoxes[static_cast<std::size_t>(i)];
        if (!combo->isEnabled())
            continue;
        // The list's rows are the control values in their order.
        if (static_cast<TControl>(combo->currentIndex()) == TControl::High &&
            !Players2RB->isChecked()) {
            Dialogs().Message(this, TMessageKind::Information, HighStrengthNotice());
            combo->setCurrentIndex(static_cast<int>(TControl::Medium));
        }
        MainForm_.AddPlayer(i, static_cast<TControl>(combo->currentIndex()), i);
    }
    MainForm_.StartPlay();
    accept();
}

} // namespace orv
