/*
 * Runs a batch store one file at a time and builds its progress, status and report texts. For each
 * file, store() makes the run the context's store outcome sink, executes the "DBUpdate" action,
 * then puts the previous sink back; the action's outcome comes back through storeOutcome() and
 * lands in the summary. cancelled() is polled between files, and finish() closes the progress
 * window before it sets the status line and shows the report.
 */
#include "BatchStore.h"

namespace lark::intake {

namespace {
// At most this many files are named per group in the message box.
constexpr int kListedFiles = 20;

// Lists at most kListedFiles entries, one per indented line, then a line with the count of the
// rest: 25 lines give 20 names and a count of 5.
QString fileLines(const QStringList& lines)
{
    QString out;
    for (int i = 0; i < lines.size() && i < kListedFiles; ++i)
        out += QStringLiteral("\r\n  ") + lines[i];
    if (lines.size() > kListedFiles)
        out += QStringLiteral("\r\n  ほか %1 件").arg(lines.size() - kListedFiles);
    return out;
}
} // namespace

QString batchProgressText(int number, int total)
{
    return QStringLiteral("登録中 %1 / %2").arg(number).arg(total);
}

QString batchStatusText(const BatchSummary& s)
{
    QString text = QStringLiteral("一括登録: 登録 %1 件、置換 %2 件、失敗 %3 件")
                       .arg(s.stored)
                       .arg(s.replaced.size())
                       .arg(s.failed.size());
    if (s.cancelled)
        text += QStringLiteral("（中止しました: 未処理 %1 件）").arg(s.notTaken);
    else if (s.notTaken > 0)
        text += QStringLiteral("（未処理 %1 件）").arg(s.notTaken);
    return text;
}

QString batchReportText(const BatchSummary& s)
{
    // An empty text makes finish() show no message box, so a run where every file was stored
    // plainly is reported on the status line alone.
    if (s.failed.isEmpty() && s.replaced.isEmpty())
        return {};
    QString text = QStringLiteral("一括登録の結果") + QStringLiteral("\r\n登録: %1 件").arg(s.stored);
    if (!s.replaced.isEmpty())
        text += QStringLiteral("\r\n置換: %1 件（登録済みの同じメッセージを置き換えました）").arg(s.replaced.size())
                + fileLines(s.replaced);
    if (!s.failed.isEmpty()) {
        QStringList lines;
        for (const auto& [file, reason] : s.failed)
            lines << (reason.contains(file) ? reason : file + QStringLiteral(": ") + reason);
        text += QStringLiteral("\r\n失敗: %1 件").arg(s.failed.size()) + fileLines(lines);
    }
    if (s.cancelled)
        text += QStringLiteral("\r\n中止しました: 未処理 %1 件").arg(s.notTaken);
    else if (s.notTaken > 0)
        text += QStringLiteral("\r\n未処理: %1 件").arg(s.notTaken);
    return text;
}

BatchStoreRun::BatchStoreRun(shell::AppContext& ctx, int total, std::unique_ptr<BatchProgress> progress)
    : m_ctx(ctx), m_progress(std::move(progress))
{
    m_summary.total = total;
}

BatchStoreRun::~BatchStoreRun()
{
    // The sink is cleared only while it still points at this run, so it is never called after
    // destruction and a sink installed by others is left alone.
    if (m_ctx.storeOutcomeSink == this)
        m_ctx.storeOutcomeSink = nullptr;
}

void BatchStoreRun::step(int number, const QString& fileName)
{
    if (m_progress)
        m_progress->step(number, m_summary.total, fileName);
}

void BatchStoreRun::store(const QString& fileName)
{
    m_current = fileName;
    m_reported = false;
    // The previous sink is saved and restored, so whoever was listening before this file gets
    // outcomes again afterwards.
    shell::StoreOutcomeSink* before = m_ctx.storeOutcomeSink;
    m_ctx.storeOutcomeSink = this;
    m_ctx.actions().execute(QStringLiteral("DBUpdate"));
    m_ctx.storeOutcomeSink = before;
    // A store action that reported nothing (none installed) stored nothing.
    if (!m_reported)
        refuse(fileName, QStringLiteral("DB更新が実行されませんでした"));
}

void BatchStoreRun::storeOutcome(const shell::StoreOutcome& outcome)
{
    // A replaced file is counted only in the replaced list, not in stored.
    m_reported = true;
    switch (outcome.kind) {
    case shell::StoreOutcome::Kind::Stored:
        ++m_summary.stored;
        break;
    case shell::StoreOutcome::Kind::Replaced:
        m_summary.replaced << m_current;
        break;
    case shell::StoreOutcome::Kind::Failed:
        m_summary.failed.append({m_current, outcome.reason});
        break;
    }
}

void BatchStoreRun::refuse(const QString& fileName, const QString& reason)
{
    m_summary.failed.append({fileName, reason});
}

bool BatchStoreRun::cancelled()
{
    // Once set, cancellation sticks and the progress object is not asked again.
    if (!m_summary.cancelled && m_progress && m_progress->cancelRequested())
        m_summary.cancelled = true;
    return m_summary.cancelled;
}

void BatchStoreRun::finish(int notTaken)
{
    m_summary.notTaken = notTaken;
    m_progress.reset(); // the progress window closes before the report
    m_ctx.setStatus(2, batchStatusText(m_summary));
    const QString report = batchReportText(m_summary);
    if (!report.isEmpty())
        m_ctx.dialogs().message(report);
}

} // namespace lark::intake
