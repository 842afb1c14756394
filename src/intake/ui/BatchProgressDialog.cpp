/*
 * Shows a batch store's progress in a window-modal QProgressDialog and polls its cancel button.
 * Both calls run pending events, so the dialog and the main window keep updating while the batch
 * runs on this thread.
 */
#include "BatchProgressDialog.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace lark::intake::ui {

BatchProgressDialog::BatchProgressDialog(QWidget* parent)
{
    m_dialog = new QProgressDialog(parent);
    m_dialog->setObjectName(QStringLiteral("BatchProgressDialog"));
    m_dialog->setWindowTitle(QStringLiteral("DB一括登録"));
    m_dialog->setCancelButtonText(QStringLiteral("中止"));
    m_dialog->setWindowModality(Qt::WindowModal);
    // With auto close and reset off, a value at the maximum neither hides the dialog nor clears a
    // cancel.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
    m_dialog->setMinimumWidth(420);
}

BatchProgressDialog::~BatchProgressDialog()
{
    if (m_dialog) {
        m_dialog->close();
        delete m_dialog.data();
    }
}

void BatchProgressDialog::step(int number, int total, const QString& fileName)
{
    if (!m_dialog)
        return;
    m_dialog->setMaximum(total);
    m_dialog->setLabelText(batchProgressText(number, total) + QLatin1Char('\n') + fileName);
    // number counts from 1, so the bar shows the finished messages: for 3 of 10 the value is 2.
    m_dialog->setValue(number - 1);
    m_dialog->show();
    QCoreApplication::processEvents();
}

bool BatchProgressDialog::cancelRequested()
{
    if (!m_dialog)
        return true; // the window went away with its parent
    QCoreApplication::processEvents();
    return m_dialog->wasCanceled();
}

} // namespace lark::intake::ui
