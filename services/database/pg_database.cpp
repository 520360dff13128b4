#include "database/pg_database.h"

#include "core/datetime.h"
#include "core/text.h"
#include "database/sql_params.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace oca::db {
namespace {

// Type identifiers of the server's built-in types (pg_type.oid), fixed since forever.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

std::string Abbreviated(std::string_view sql) {
    std::string s = Trim(sql);
    return s.size() > 120 ? s.substr(0, 117) + "..." : s;
}

std::string ServerText(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) {
        s.pop_back();
    }
    return s;
}

[[noreturn]] void ThrowConnectionError(PGconn* conn, const std::string& what) {
    throw SqlError("Erro no banco de dados: " + what + ": " +
                   ServerText(conn ? PQerrorMessage(conn) : "sem conexão"));
}

ColumnInfo DescribeColumn(const PGresult* described, int i) {
    ColumnInfo info;
    info.name = UpperCase(PQfname(described, i));
    const int modifier = PQfmod(described, i);
    switch (PQftype(described, i)) {
    case kInt2:
    case kInt4:
    case kInt8:
        info.type = ColumnType::Integer;
        break;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        info.type = ColumnType::Float;
        break;
    case kBool:
        info.type = ColumnType::Boolean;
        break;
    case kBytea:
        info.type = ColumnType::Blob;
        break;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        info.type = ColumnType::DateTime;
        break;
    case kText:
        // A text column is a memo; a computed text (NVLSTR, a concatenation) is read as
        // SQLite reads an expression, a plain string.
        info.type = PQftable(described, i) == InvalidOid ? ColumnType::Text : ColumnType::Memo;
        break;
    case kVarchar:
    case kBpchar:
        info.type = ColumnType::Text;
        info.size = modifier > 4 ? modifier - 4 : 0; // the modifier counts its own header
        break;
    default:
        info.type = ColumnType::Text;
        break;
    }
    return info;
}

// A value as the server reads a parameter's text (or bytes, for a blob).
std::optional<std::string> ParameterText(const Variant& value, int& format) {
    format = 0;
    switch (value.Type()) {
    case VarType::Null:
        return std::nullopt;
    case VarType::Boolean:
        return std::string(*value.Get<bool>() ? "1" : "0");
    case VarType::Integer:
        return std::to_string(*value.Get<std::int64_t>());
    case VarType::Float: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", *value.Get<double>());
        return std::string(buf);
    }
    case VarType::String:
        return *value.Get<std::string>();
    case VarType::DateTime:
        return ToIsoText(*value.Get<TDateTime>()); // as SQLite keeps them: to the second
    case VarType::Blob:
        format = 1;
        return value.Get<Blob>()->bytes;
    case VarType::Packet:
    case VarType::Error:
        break;
    }
    throw SqlError("Um pacote de dados ou um erro não pode ser parâmetro de SQL");
}

} // namespace

[[noreturn]] void ThrowPgError(const pg_result* result, const std::string& what) {
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    const std::string message =
        "Erro no banco de dados: " + what + ": " + ServerText(PQresultErrorMessage(result));
    // 40001: serialization failure; 40P01: deadlock detected.
    if (state && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0)) {
        throw SqlConflict(message);
    }
    throw SqlError(message);
}

std::string WithoutPassword(std::string_view conninfo) {
    std::string out(conninfo);
    const size_t scheme = out.find("://");
    if (scheme != std::string::npos) {
        // postgresql://user:secret@host/db
        const size_t at = out.find('@', scheme + 3);
        const size_t colon = out.find(':', scheme + 3);
        if (at != std::string::npos && colon != std::string::npos && colon < at) {
            out.erase(colon, at - colon);
        }
    }
    for (const char* key : {"password=", "PASSWORD="}) {
        for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
            size_t end = out.find_first_of(" &", at);
            end = end == std::string::npos ? out.size() : end;
            out.replace(at, end - at, std::string(key) + "***");
        }
    }
    return out;
}

// -- statements -------------------------------------------------------------------------

class PgStatement : public Statement {
public:
    PgStatement(PgDatabase& db, std::string_view sql) : db_(db) {
        ParsedSql parsed = ParseNamedParameters(sql, "$");
        names_ = std::move(parsed.names);
        shown_ = Abbreviated(sql);
        name_ = db_.Prepared(parsed.text, shown_, columns_);
        values_.resize(names_.size());
        formats_.resize(names_.size(), 0);
        index_.reserve(names_.size());
        for (size_t i = 0; i < names_.size(); ++i) {
            index_.emplace(names_[i], i);
        }
    }

    ~PgStatement() override {
        try {
            Reset();
        } catch (...) {
            // The connection reports a broken link on its next use.
        }
    }

    const std::vector<std::string>& ParameterNames() const override { return names_; }

    void Bind(std::string_view name, const Variant& value) override {
        const std::string upper =
            UpperCase(!name.empty() && name[0] == ':' ? name.substr(1) : name);
        const auto it = index_.find(upper);
        if (it == index_.end()) {
            throw SqlError("Parâmetro '" + std::string(name) + "' não existe na instrução SQL");
        }
        values_[it->second] = ParameterText(value, formats_[it->second]);
    }

    bool Next() override {
        if (!started_) {
            Start();
        }
        PQclear(row_);
        row_ = nullptr;
        if (!kept_.empty()) {
            row_ = kept_.front();
            kept_.pop_front();
            return true;
        }
        if (db_.running_ != this) {
            return Finished();
        }
        for (;;) {
            PGresult* result = db_.NextResult();
            if (!result) {
                db_.Release(this);
                return Finished();
            }
            switch (PQresultStatus(result)) {
            case PGRES_SINGLE_TUPLE:
                row_ = result;
                return true;
            case PGRES_TUPLES_OK:
            case PGRES_COMMAND_OK:
                Count(result);
                PQclear(result);
                break; // the null result that ends the command comes next
            default:
                Fail(result);
            }
        }
    }

    size_t ColumnCount() const override { return columns_.size(); }
    const ColumnInfo& Column(size_t index) const override { return columns_.at(index); }

    Variant Value(size_t index) const override {
        const int i = static_cast<int>(index);
        if (!row_ || PQgetisnull(row_, 0, i)) {
            return {};
        }
        const char* text = PQgetvalue(row_, 0, i);
        const auto length = static_cast<size_t>(PQgetlength(row_, 0, i));
        const std::string_view view(text, length);
        switch (columns_[index].type) {
        case ColumnType::Integer: {
            std::int64_t n = 0;
            std::from_chars(view.data(), view.data() + view.size(), n);
            return Variant(n);
        }
        case ColumnType::Float:
            return Variant(std::strtod(text, nullptr));
        case ColumnType::Boolean:
            return Variant(view == "t");
        case ColumnType::DateTime: {
            TDateTime dt;
            return TryParseIsoText(DropFraction(view), dt) ? Variant(dt)
                                                           : Variant(std::string(view));
        }
        case ColumnType::Blob: {
            size_t size = 0;
            unsigned char* bytes =
                PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
            Blob blob{std::string(reinterpret_cast<const char*>(bytes), size)};
            PQfreemem(bytes);
            return Variant(std::move(blob));
        }
        default:
            return Variant(std::string(view));
        }
    }

    std::int64_t Execute() override {
        while (Next()) {
        }
        return changed_;
    }

    void Reset() override {
        if (db_.running_ == this) {
            db_.Drain();
            db_.Release(this);
        }
        Discard();
        started_ = false;
    }

    /// Reads the rest of this statement's rows aside, so that another may run.
    void KeepRest() {
        while (PGresult* result = db_.NextResult()) {
            switch (PQresultStatus(result)) {
            case PGRES_SINGLE_TUPLE:
                kept_.push_back(result);
                break;
            case PGRES_TUPLES_OK:
            case PGRES_COMMAND_OK:
                Count(result);
                PQclear(result);
                break;
            default:
                PQclear(keptError_);
                keptError_ = result;
                break;
            }
        }
    }

    /// Sends the statement, bound, into the connection's pipeline; its result is read by
    /// the connection.
    void SendPipelined() { Send(); }

    const std::string& Shown() const { return shown_; }

private:
    void Start() {
        if (db_.Queued()) {
            db_.RunPipeline(this, false);
        } else {
            db_.Claim(this);
            Send();
            PQsetSingleRowMode(db_.conn_);
        }
        db_.running_ = this;
        started_ = true;
    }

    void Send() {
        std::vector<const char*> values(values_.size());
        std::vector<int> lengths(values_.size());
        for (size_t i = 0; i < values_.size(); ++i) {
            values[i] = values_[i] ? values_[i]->data() : nullptr;
            lengths[i] = values_[i] ? static_cast<int>(values_[i]->size()) : 0;
        }
        changed_ = 0;
        if (!PQsendQueryPrepared(db_.conn_, name_.c_str(), static_cast<int>(values.size()),
                                 values.data(), lengths.data(), formats_.data(), 0)) {
            ThrowConnectionError(db_.conn_, "falha ao enviar a instrução (" + shown_ + ")");
        }
    }

    bool Finished() {
        started_ = false; // a further Next runs the statement again
        if (keptError_) {
            PGresult* error = keptError_;
            keptError_ = nullptr;
            Fail(error);
        }
        return false;
    }

    void Count(const PGresult* result) {
        const char* tuples = PQcmdTuples(const_cast<PGresult*>(result));
        if (tuples && *tuples) {
            changed_ = std::atoll(tuples);
        }
    }

    [[noreturn]] void Fail(PGresult* result) {
        if (db_.running_ == this) {
            db_.Drain();
            db_.Release(this);
        }
        Discard();
        started_ = false;
        std::string what = "falha ao executar a instrução (" + shown_ + ")";
        struct Clear {
            PGresult* r;
            ~Clear() { PQclear(r); }
        } clear{result};
        ThrowPgError(result, what);
    }

    void Discard() {
        PQclear(row_);
        row_ = nullptr;
        for (PGresult* r : kept_) {
            PQclear(r);
        }
        kept_.clear();
        PQclear(keptError_);
        keptError_ = nullptr;
    }

    // The server writes fractions of a second to the microsecond; dates keep milliseconds.
    static std::string DropFraction(std::string_view text) {
        const size_t dot = text.find('.');
        if (dot == std::string_view::npos || text.size() - dot <= 4) {
            return std::string(text);
        }
        return std::string(text.substr(0, dot + 4));
    }

    PgDatabase& db_;
    std::string name_;
    std::string shown_;
    std::vector<std::string> names_;
    std::unordered_map<std::string, size_t> index_;
    std::vector<std::optional<std::string>> values_;
    std::vector<int> formats_;
    std::vector<ColumnInfo> columns_;
    bool started_ = false;
    PGresult* row_ = nullptr;
    std::deque<PGresult*> kept_; ///< rows read ahead while another statement ran
    PGresult* keptError_ = nullptr;
    std::int64_t changed_ = 0;
};

// -- the connection ---------------------------------------------------------------------

PgDatabase::PgDatabase(const std::string& conninfo) {
    conn_ = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
        const std::string message = ServerText(PQerrorMessage(conn_));
        PQfinish(conn_);
        conn_ = nullptr;
        throw SqlError("Não foi possível conectar ao banco de dados " + WithoutPassword(conninfo) +
                       ": " + message);
    }
    Configure();
}

PgDatabase::~PgDatabase() {
    deferred_.clear();
    PQfinish(conn_);
}

std::unique_ptr<Statement> PgDatabase::Prepare(std::string_view sql) {
    EnsureSession();
    return std::make_unique<PgStatement>(*this, sql);
}

void PgDatabase::EnsureSession() {
    // An idle session learns here, without waiting, that the server closed it: the
    // command about to run would otherwise be the one to fail. A server that ends a
    // session says why before it closes, so the end comes on a later read.
    for (int read = 0; read < 3 && !running_ && PQstatus(conn_) == CONNECTION_OK; ++read) {
        if (PQconsumeInput(conn_) == 0) {
            break;
        }
    }
    if (PQstatus(conn_) != CONNECTION_BAD) {
        return;
    }
    // A transaction only begun, with nothing bound to the old session, goes on on the new
    // one; otherwise the server undid it when the session ended.
    if (inTransaction_ && (!beginPending_ || !deferred_.empty())) {
        inTransaction_ = false;
        beginPending_ = false;
        deferred_.clear();
        pipelineOpen_ = false;
        throw SqlError("Erro no banco de dados: a conexão caiu no meio da transação, que foi "
                       "desfeita; nada dela foi gravado");
    }
    // A new session, with nothing prepared.
    PQreset(conn_);
    pipelineOpen_ = false;
    prepared_.clear();
    describedColumns_.clear();
    running_ = nullptr;
    if (PQstatus(conn_) != CONNECTION_OK) {
        ThrowConnectionError(conn_, "a conexão com o banco de dados caiu");
    }
    Configure();
}

void PgDatabase::Configure() {
    // The server's notices ("already exists, skipping") are not the user's business.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    PQsetClientEncoding(conn_, "UTF8");
    // Dates go out as ISO text; a text cast to a date is read month first, as the
    // company's query texts write them (FORMAT_DATE(..., 'MM/DD/YYYY')).
    // Run at once: a BEGIN still owed would make the setting the transaction's own.
    Exec("SET DateStyle = 'ISO, MDY'", "falha ao preparar a conexão");
}

const std::string& PgDatabase::Prepared(const std::string& text, const std::string& shown,
                                        std::vector<ColumnInfo>& columns) {
    const auto found = prepared_.find(text);
    if (found != prepared_.end()) {
        columns = describedColumns_[found->second];
        return found->second;
    }
    Claim(nullptr);
    const std::string name = "oca_" + std::to_string(prepared_.size() + 1);
    PGresult* result = PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr);
    if (PQresultStatus(result) != PGRES_COMMAND_OK) {
        struct Clear {
            PGresult* r;
            ~Clear() { PQclear(r); }
        } clear{result};
        ThrowPgError(result, "SQL inválido (" + shown + ")");
    }
    PQclear(result);
    PGresult* described = PQdescribePrepared(conn_, name.c_str());
    std::vector<ColumnInfo> info;
    if (PQresultStatus(described) == PGRES_COMMAND_OK) {
        for (int i = 0; i < PQnfields(described); ++i) {
            info.push_back(DescribeColumn(described, i));
        }
    }
    PQclear(described);
    columns = info;
    describedColumns_[name] = std::move(info);
    return prepared_.emplace(text, name).first->second;
}

void PgDatabase::Claim(PgStatement* statement) {
    if (running_ && running_ != statement) {
        PgStatement* other = running_;
        other->KeepRest();
        running_ = nullptr;
        ClosePipeline();
    }
}

void PgDatabase::Release(PgStatement* statement) {
    if (running_ == statement) {
        running_ = nullptr;
        ClosePipeline();
    }
}

PGresult* PgDatabase::NextResult() {
    bool cancelled = false;
    while (PQisBusy(conn_)) {
        if (!cancelled && interrupt_ && interrupt_()) {
            // The server stops the statement and answers with an error, read below.
            if (PGcancel* cancel = PQgetCancel(conn_)) {
                char error[256];
                PQcancel(cancel, error, sizeof error);
                PQfreeCancel(cancel);
            }
            cancelled = true;
        }
        pollfd fd{PQsocket(conn_), POLLIN, 0};
        // Asked about every 20 ms while a call may be stopped; otherwise just waits.
        if (poll(&fd, 1, interrupt_ && !cancelled ? 20 : 1000) < 0 && errno != EINTR) {
            ThrowConnectionError(conn_, "falha ao esperar o banco de dados");
        }
        if (!PQconsumeInput(conn_)) {
            ThrowConnectionError(conn_, "a conexão com o banco de dados caiu");
        }
    }
    return PQgetResult(conn_);
}

void PgDatabase::Drain() {
    while (PGresult* result = NextResult()) {
        PQclear(result);
    }
}

void PgDatabase::Defer(std::string_view sql,
                       const std::vector<std::pair<std::string, Variant>>& params) {
    if (!InTransaction()) {
        // Kept outside a transaction, it would wait for a statement that may never come.
        Execute(sql, params);
        return;
    }
    EnsureSession();
    auto statement = std::make_unique<PgStatement>(*this, sql);
    for (const auto& [name, value] : params) {
        statement->Bind(name, value);
    }
    deferred_.push_back(std::move(statement));
}

bool PgDatabase::Queued() const {
    return beginPending_ || !deferred_.empty();
}

bool PgDatabase::SendDeferred(bool commit) {
    return Queued() || commit ? RunPipeline(nullptr, commit) : false;
}

bool PgDatabase::RunPipeline(PgStatement* statement, bool commit) {
    const std::vector<std::unique_ptr<PgStatement>> batch = std::move(deferred_);
    deferred_.clear();
    const bool begin = beginPending_;
    beginPending_ = false;
    Claim(statement);
    if (!PQenterPipelineMode(conn_)) {
        ThrowConnectionError(conn_, "falha ao enviar as instruções");
    }
    pipelineOpen_ = true;
    const auto send = [&](const char* sql, const std::string& what) {
        if (!PQsendQueryParams(conn_, sql, 0, nullptr, nullptr, nullptr, nullptr, 0)) {
            ThrowConnectionError(conn_, what);
        }
    };
    std::vector<std::string> whats;
    if (begin) {
        whats.emplace_back("falha ao iniciar a transação");
        send("BEGIN", whats.back());
    }
    for (const auto& deferred : batch) {
        whats.push_back("falha ao executar a instrução (" + deferred->Shown() + ")");
        deferred->SendPipelined();
    }
    if (statement) {
        statement->SendPipelined();
    }
    if (commit) {
        send("COMMIT", "falha ao confirmar a transação");
    }
    if (!PQpipelineSync(conn_)) {
        ThrowConnectionError(conn_, "falha ao enviar as instruções");
    }
    // Every command's results are read, up to the sync, before the first failure is raised:
    // the connection must leave the pipeline with nothing pending.
    std::unique_ptr<PGresult, void (*)(PGresult*)> failure(nullptr, PQclear);
    std::string failed;
    bool undone = false;
    const auto read = [&](const std::string& what) {
        while (PGresult* result = NextResult()) {
            const ExecStatusType status = PQresultStatus(result);
            if (status == PGRES_FATAL_ERROR && !failure) {
                failure.reset(result);
                failed = what;
                continue;
            }
            if (commit && status == PGRES_COMMAND_OK) {
                undone = std::strcmp(PQcmdStatus(result), "ROLLBACK") == 0;
            }
            PQclear(result);
        }
    };
    for (const std::string& what : whats) {
        read(what);
    }
    if (statement && !failure) {
        // Its rows are read by the statement, one at a time; the sync after them as it ends.
        PQsetSingleRowMode(conn_);
        return false;
    }
    if (statement) {
        read(""); // never run: what went before it failed
    }
    if (commit) {
        read("falha ao confirmar a transação");
    }
    ClosePipeline();
    if (failure) {
        ThrowPgError(failure.get(), failed);
    }
    return undone;
}

void PgDatabase::ClosePipeline() {
    if (!pipelineOpen_) {
        return;
    }
    pipelineOpen_ = false;
    PGresult* sync = NextResult();
    const bool synced = PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
    PQclear(sync);
    if (!synced || !PQexitPipelineMode(conn_)) {
        ThrowConnectionError(conn_, "falha ao ler as respostas das instruções");
    }
}

void PgDatabase::Command(const std::string& sql, const std::string& what) {
    EnsureSession();
    SendDeferred(false);
    Claim(nullptr);
    Exec(sql, what);
}

void PgDatabase::Exec(const std::string& sql, const std::string& what) {
    PGresult* result = PQexec(conn_, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        struct Clear {
            PGresult* r;
            ~Clear() { PQclear(r); }
        } clear{result};
        ThrowPgError(result, what);
    }
    PQclear(result);
}

void PgDatabase::ExecuteScript(std::string_view sql) {
    Command(std::string(sql), "falha ao executar o script (" + Abbreviated(sql) + ")");
}

void PgDatabase::Begin() {
    // Sent with the transaction's first statement, in one round trip. A session that died
    // while idle is opened again first: nothing of the transaction is lost with it.
    EnsureSession();
    beginPending_ = true;
    inTransaction_ = true;
}

void PgDatabase::Commit() {
    if (beginPending_ && deferred_.empty()) {
        beginPending_ = false; // nothing ran: nothing to commit
        inTransaction_ = false;
        return;
    }
    if (Queued()) {
        CommitDeferred();
        return;
    }
    Claim(nullptr);
    PGresult* result = PQexec(conn_, "COMMIT");
    struct Clear {
        PGresult* r;
        ~Clear() { PQclear(r); }
    } clear{result};
    inTransaction_ = false;
    if (PQresultStatus(result) != PGRES_COMMAND_OK) {
        ThrowPgError(result, "falha ao confirmar a transação");
    }
    // The server answers a COMMIT of a transaction that had failed by undoing it.
    if (std::strcmp(PQcmdStatus(result), "ROLLBACK") == 0) {
        throw SqlError("Erro no banco de dados: a transação falhou antes e foi desfeita");
    }
}

void PgDatabase::CommitDeferred() {
    bool undone = false;
    try {
        undone = SendDeferred(true);
    } catch (const SqlError&) {
        // A deferred statement failed and the COMMIT behind it never ran: the transaction
        // is undone here, so that the connection is ready for what the caller does next.
        deferred_.clear();
        if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
            PQclear(PQexec(conn_, "ROLLBACK"));
        }
        inTransaction_ = false;
        throw;
    }
    inTransaction_ = false;
    if (undone) {
        throw SqlError("Erro no banco de dados: a transação falhou antes e foi desfeita");
    }
}

void PgDatabase::Rollback() {
    deferred_.clear();
    if (beginPending_) {
        beginPending_ = false; // nothing was sent
        inTransaction_ = false;
        return;
    }
    if (InTransaction()) {
        inTransaction_ = false;
        Command("ROLLBACK", "falha ao desfazer a transação");
    }
}

bool PgDatabase::InTransaction() const {
    if (beginPending_) {
        return true;
    }
    // While a statement's rows are still arriving the server's state is not known here.
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_ACTIVE ? inTransaction_
                                    : status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

void PgDatabase::SetInterrupt(std::function<bool()> check) {
    interrupt_ = std::move(check);
}

} // namespace oca::db
