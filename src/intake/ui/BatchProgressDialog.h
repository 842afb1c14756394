#pragma once
// The progress window of a batch store: "登録中 n / N", the file being stored, and a cancel
// button that stops the batch after the current message. Window-modal over the main window,
// which keeps repainting while the batch runs.
#include "intake/BatchStore.h"

#include <QPointer>

class QProgressDialog;
class QWidget;

namespace lark::intake::ui {

class BatchProgressDialog final : public BatchProgress {
public:
    explicit BatchProgressDialog(QWidget* parent);
    ~BatchProgressDialog() override;

    void step(int number, int total, const QString& fileName) override;
    bool cancelRequested() override;

private:
    QPointer<QProgressDialog> m_dialog;
};

} // namespace lark::intake::ui
