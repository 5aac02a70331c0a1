/*
 * Builds the About box at fixed pixel positions and paints the program's picture, used when the
 * application has no window icon. MakeLabel gives each text label its font and place; the
 * constructor sets up the panel, the labels and the button, and the box needs no further calls
 * before it is shown. ProgramPicture uses nothing of the form, so other code can call it too.
 */
#include "ui/windows/frmAbout.h"

#include "ui/shared/Placement.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <array>
#include <cmath>

namespace orv {

namespace {

// The font is sized in pixels, not points, so that text keeps its proportion to the fixed geometry
// whatever the screen's resolution.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry,
                  int pixels, bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    label->setGeometry(geometry);
    return label;
}

} // namespace

QPixmap ProgramPicture() {
    QPixmap picture(32, 32);
    // A new pixmap's pixels are undefined, so they are cleared before painting.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Two triangles make the star; six coloured marbles sit in its points.
    const QPointF c(16, 16);
    // Angles are in degrees about the centre. As y grows downwards, -90 points up and rising
    // angles turn clockwise: corner(-90, 15.5) is (16, 0.5).
    auto corner = [&](double angleDeg, double r) {
        const double a = angleDeg * M_PI / 180.0;
        return QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    };
    QPainterPath star;
    // The triangles overlap in the middle, which the default odd-even rule would leave unfilled.
    star.setFillRule(Qt::WindingFill);
    for (const double start : {-90.0, 90.0}) {
        QPolygonF triangle;
        for (int i = 0; i < 3; ++i)
            triangle << corner(start + 120.0 * i, 15.5);
        star.addPolygon(triangle);
        star.closeSubpath();
    }
    p.setPen(QPen(QColor(0x6b, 0x4a, 0x2b), 1.0));
    p.setBrush(QColor(0xe9, 0xd3, 0xa8));
    p.drawPath(star);
    // Seats 1..6 clockwise from the top.
    const std::array<QColor, 6> colours{QColor(0xd5, 0x5e, 0x00), QColor(0x00, 0x9e, 0x73),
                                        QColor(0xf0, 0xe4, 0x42), QColor(0x56, 0xb4, 0xe9),
                                        QColor(0x00, 0x72, 0xb2), QColor(0xcc, 0x79, 0xa7)};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(colours[static_cast<std::size_t>(i)]);
        // Steps of 60 degrees reach the points of both triangles in turn: marble 0 lies at -90,
        // marble 1 at -30. At radius 10.5 plus 3.2 they end at 13.7, inside the points at 15.5.
        p.drawEllipse(corner(-90.0 + 60.0 * i, 10.5), 3.2, 3.2);
    }
    p.setBrush(QColor(0x6b, 0x4a, 0x2b));
    p.drawEllipse(c, 2.0, 2.0);
    return picture;
}

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("O programu"));
    setFixedSize(298, 257);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 281, 210);
    // Outer bevel lowered, inner raised: a sunken box draws exactly these two 1-pixel lines
    // (the style's own panel would draw one).
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(0);
    // A frame paints only its lines by itself; the base colour appears because of the automatic
    // fill.
    Panel1->setAutoFillBackground(true);
    Panel1->setBackgroundRole(QPalette::Base);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 5, 65, 66);
    // The program's icon as the window shows it, at the size nearest the box so that it stays
    // sharp; drawn here when there is none yet.
    const QIcon icon = QApplication::windowIcon();
    ProgramIcon->setPixmap(icon.isNull() ? ProgramPicture() : icon.pixmap(64, 64));
    // Stretches whichever picture was chosen to the 65 x 66 label; the 32 x 32 one is about
    // doubled.
    ProgramIcon->setScaledContents(true);

    ProductName = MakeLabel(Panel1, "ProductName", QStringLiteral("Orvanta"),
                            QRect(88, 15, 104, 19), 16, true);
    Version = MakeLabel(Panel1, "Version", QStringLiteral("Verze 1.0"), QRect(88, 40, 80, 13), 11);
    Copyright =
        MakeLabel(Panel1, "Copyright", QStringLiteral("© 2026 Orvanta. Všechna práva vyhrazena."),
                  QRect(8, 80, 265, 13), 11);
    Label1 = MakeLabel(Panel1, "Label1",
                       QStringLiteral("Program smíte volně používat, kopírovat a šířit, pokud jej "
                                      "nebudete prodávat ani měnit. Program je poskytován tak, "
                                      "jak je, bez jakékoli záruky; autoři neodpovídají za škody "
                                      "vzniklé jeho používáním."),
                       QRect(8, 98, 265, 68), 11);
    // Without wrapping the paragraph would run on in one line and be cut off at 265 pixels.
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Comments = MakeLabel(Panel1, "Comments",
                         QStringLiteral("Orvanta vznikla pro linuxový desktop.\nJe napsána v "
                                        "C++ s knihovnou Qt 6."),
                         QRect(8, 172, 265, 29), 11);
    Comments->setWordWrap(true);
    Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(111, 224, 75, 25);
    // Enter presses the button, and Escape closes the box through QDialog itself.
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    // Nothing here asks for deletion on closing, so freeing the box is left to its creator.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    KeepCentredOnDesktop(*this);
}

} // namespace orv
