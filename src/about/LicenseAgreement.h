// placeholder until the real window lands
#pragma once
#include "platform/Modal.h"

#include <QDialog>
#include <QPointer>

class LicenseAgreementClass : public QDialog {
public:
    LicenseAgreementClass() { setAttribute(Qt::WA_DeleteOnClose); }
    // Shown modally; "Yes" would set Window1()->m_Agree.
    void ShowModal() { Modal::exec(this); }
};

inline LicenseAgreementClass *LicenseAgreement()
{
    static QPointer<LicenseAgreementClass> window;
    if (!window)
        window = new LicenseAgreementClass();
    return window;
}
