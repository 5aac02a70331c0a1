#pragma once
// The About box: the program's picture, name and version. A fresh box is created for every
// showing and freed when it has closed. Window thread only.

#include <QDialog>
#include <QPixmap>

class QFrame;
class QLabel;
class QPushButton;

namespace orv {

// The program's picture, 32 x 32: a six-pointed star in the seats' colours.
QPixmap ProgramPicture();

class TAboutForm : public QDialog {
public:
    explicit TAboutForm(QWidget* parent = nullptr);

private:
    // Components, named as their objects.
    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* Label1;
    QLabel* Comments;
    QPushButton* OKButton;
};

} // namespace orv
