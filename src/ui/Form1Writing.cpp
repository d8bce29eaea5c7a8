// Writing the secondary view's image into the archive, and mirroring images in place.
#include "ui/Form1.h"

#include "host/DatError.h"
#include "image/FlipImage.h"
#include "image/SaveImage.h"

#include <QLineEdit>

namespace dat {

void Form1::onCommand13Click() {
    bool saved = false;
    try {
        saved =
            SaveImage(doc_, channels_[FileChannels::ArchiveChannel], Text2->text().toLatin1().toStdString());
    } catch (const DatError& error) {
        showError(error); // the archive is as it was
        return;
    }
    if (saved)
        ShowPrimaryImage();
}

void Form1::onCommand6Click() {
    try {
        FlipNamedImages(doc_, channels_[FileChannels::ArchiveChannel],
                        Text1->text().toLatin1().toStdString());
    } catch (const DatError& error) {
        showError(error);
    }
    ShowPrimaryImage();
}

} // namespace dat
