#pragma once

#include <QDialog>

namespace dat {

// Help > About: the program's version and the file its settings are kept in, so that a
// user can report the one and find (or remove) the other.
class AboutBox : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent = nullptr);
};

// Opens the About box over parent without blocking; it is deleted when closed.
void ShowAboutBox(QWidget* parent);

} // namespace dat
