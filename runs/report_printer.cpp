#include "report_printer.h"

#include <cstdio>

TReportPrinter::TReportPrinter(TReportFormat format, const std::optional<std::string>& report)
    : format_(format), report_(report), textShown_(format == TReportFormat::Text || report.has_value()) {
    if (report) {
        auto& file = format == TReportFormat::Text ? copy_ : formatted_;
        file = std::make_unique<TOutputFile>(*report);
        file->Open();
    }
}

void TReportPrinter::Print(std::string_view text) {
    progress_.Finish();
    if (textShown_) {
        out_.Write(text);
    }
    if (copy_) {
        copy_->Write(text);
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

void TReportPrinter::WriteFormatted(const std::vector<const TCheckRun*>& runs, const TReportRecord* record) {
    if (format_ == TReportFormat::Text) {
        return;
    }
    if (!report_) {
        WriteReport(
            format_, runs, [&](std::string_view bytes) { out_.Write(bytes); }, record);
        return;
    }
    WriteReport(
        format_, runs, [&](std::string_view bytes) { formatted_->Write(bytes); }, record);
    formatted_->Commit();
}

void TReportPrinter::Commit() {
    progress_.Finish();
    if (copy_) {
        copy_->Commit();
    }
    out_.Commit();
}
