/*
 * Sends each piece of a run's report to up to three outputs and keeps a failing one from stopping
 * the others. The constructor opens the files, Print and Note pass text on as it comes,
 * WriteFormatted makes the machine-readable reports from the runs it is given, and Commit ends the
 * text outputs. Writes to these outputs go through Guarded, which remembers per output that it
 * failed; the caught exception is raised again after the remaining outputs had their turn.
 */
#include "report_printer.h"

#include <cstdio>

#include "report_record.h"

TReportPrinter::TReportPrinter(TReportFormat format, const std::optional<std::string>& report,
                               const std::optional<std::string>& junit)
    : format_(format), report_(report), textShown_(format == TReportFormat::Text || report.has_value()) {
    if (report) {
        // The one option fills one of two files: with the text format FILE is a copy of what Print
        // writes, otherwise it waits in formatted_ for WriteFormatted.
        auto& file = format == TReportFormat::Text ? copy_ : formatted_;
        file = std::make_unique<TOutputFile>(*report);
        file->Open();
    }
    if (junit) {
        junit_ = std::make_unique<TOutputFile>(*junit);
        junit_->Open();
    }
}

template <typename TWrite>
void TReportPrinter::Guarded(bool& failed, std::exception_ptr& failure, TWrite write) {
    if (failed) {
        return;
    }
    try {
        write();
    } catch (...) {
        failed = true;
        // When two outputs fail in one call, the caller learns of the first; the second is still
        // marked failed and gets nothing more.
        if (!failure) {
            failure = std::current_exception();
        }
    }
}

void TReportPrinter::Print(std::string_view text) {
    progress_.Finish();
    std::exception_ptr failure;
    if (textShown_) {
        Guarded(outFailed_, failure, [&] { out_.Write(text); });
    }
    if (copy_) {
        Guarded(reportFailed_, failure, [&] { copy_->Write(text); });
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TReportPrinter::Note(std::string_view text) {
    if (textShown_) {
        Print(text);
        return;
    }
    progress_.Finish();
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void TReportPrinter::WriteFormatted(const std::vector<const TCheckRun*>& runs, const TReportRecord* record,
                                    std::string_view command) {
    if (record != nullptr && !record->Command.empty()) {
        command = record->Command;
    }
    std::exception_ptr failure;
    if (junit_) {
        Guarded(junitFailed_, failure, [&] {
            WriteReport(
                TReportFormat::Junit, runs, [&](std::string_view bytes) { junit_->Write(bytes); }, record,
                command);
            // Being inside the guarded step, the commit is not reached when the writing throws.
            junit_->Commit();
        });
    }
    if (format_ == TReportFormat::Text) {
        if (failure) {
            std::rethrow_exception(failure);
        }
        return;
    }
    if (!report_) {
        Guarded(outFailed_, failure, [&] {
            WriteReport(
                format_, runs, [&](std::string_view bytes) { out_.Write(bytes); }, record, command);
        });
    } else {
        Guarded(reportFailed_, failure, [&] {
            WriteReport(
                format_, runs, [&](std::string_view bytes) { formatted_->Write(bytes); }, record, command);
            formatted_->Commit();
        });
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TReportPrinter::Commit() {
    progress_.Finish();
    std::exception_ptr failure;
    // formatted_ and junit_ are not committed here: WriteFormatted does that right after writing
    // them.
    if (copy_) {
        Guarded(reportFailed_, failure, [&] { copy_->Commit(); });
    }
    Guarded(outFailed_, failure, [&] { out_.Commit(); });
    if (failure) {
        std::rethrow_exception(failure);
    }
}
