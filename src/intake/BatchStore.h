#pragma once
// The batch store of the intake (the batch question answered Yes): every message is stored while
// it is shown, without questions and without a message box per message. Progress goes through a
// small interface the window renders ("登録中 n / N", the current file, a cancel request that
// stops the batch after the current message); the outcomes of the store action are collected and
// reported once at the end: a summary in status panel 2 and, when anything failed or replaced a
// stored message, one message box.
#include "shell/AppContext.h"
#include "shell/StoreOutcome.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace lark::intake {

// "登録中 n / N"
QString batchProgressText(int number, int total);

class BatchProgress {
public:
    virtual ~BatchProgress() = default;
    // Message number (1 .. total) is read and stored now.
    virtual void step(int number, int total, const QString& fileName) = 0;
    // Whether the user asked to stop; the batch then ends after the current message.
    virtual bool cancelRequested() = 0;
};

struct BatchSummary {
    int total = 0;
    int stored = 0;
    QStringList replaced;                        // file names
    QList<QPair<QString, QString>> failed;       // file name, reason
    int notTaken = 0;                            // files left when the batch was cancelled
    bool cancelled = false;
};

// The one-line summary for status panel 2.
QString batchStatusText(const BatchSummary& s);
// The message box text; empty when nothing failed and nothing was replaced.
QString batchReportText(const BatchSummary& s);

class BatchStoreRun final : public shell::StoreOutcomeSink {
public:
    BatchStoreRun(shell::AppContext& ctx, int total, std::unique_ptr<BatchProgress> progress);
    ~BatchStoreRun() override;

    // File number (1 .. total) is taken now.
    void step(int number, const QString& fileName);
    // Executes the store action for the shown message (fileName) and counts its outcome.
    void store(const QString& fileName);
    // A file of the batch that is not stored (not a mail file, no content).
    void refuse(const QString& fileName, const QString& reason);
    // Whether the batch is to stop now (the user cancelled).
    bool cancelled();
    // The end: notTaken files were left out by a cancel. Writes the summary and shows the box.
    void finish(int notTaken);

    const BatchSummary& summary() const { return m_summary; }

    void storeOutcome(const shell::StoreOutcome& outcome) override;

private:
    shell::AppContext& m_ctx;
    std::unique_ptr<BatchProgress> m_progress;
    BatchSummary m_summary;
    QString m_current;
    bool m_reported = false;
};

} // namespace lark::intake
