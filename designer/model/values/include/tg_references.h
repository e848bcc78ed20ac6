// Field references: values built from other fields, their merge through input
// masks, and the recalculation of dependent fields.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tg_field_record.h"

namespace tg {

// Counter parameters of a counter field's kind data.
struct CounterParams {
    int groupSize = 1;
    int repeatMode = 54;  // 54 Batch, 55 Group
    int stepSize = 1;
    int direction = 56;   // 56 Up, 57 Down
    int labelNumber = 0;
    std::uint8_t options = 0;  // 0x01 update file, 0x02 global, 0x04 clear at reset time, 0x08 log
};

// What the value engine needs of one field record.
struct FieldView {
    bool inUse = false;
    int kind = 0;
    std::string name;
    char marker = ' ';     // ' ', '!', '"', '#'
    std::uint8_t flags = 0;
    std::string value;
    std::string mask;
    int barType = 0;
    std::string source;    // source expression of a '"' field
    int start = 1;         // start position in linked data
    bool fixedLength = false;
    bool variableParts = false;  // Codablock F with structured data to fill in
    int typeFlags = 0;           // a barcode's type flags (BarcodeLayout::BarTypeFlags)
    CounterParams counter;
    // Multi-line texts and two-dimensional symbols: the expression template
    // that builds their data from other fields.
    std::string templateText;
    // MaxiCode's four parts (data, postal code, country, service class), a
    // magnetic stripe's three tracks, an RFID field's data: each with its
    // source byte, its expression and its current text.
    struct Part {
        char marker = 0;
        std::string expression;
        std::string text;
    };
    std::vector<Part> parts;
};

// The parts of FieldView::parts by kind.
constexpr int kMaxiPartData = 0, kMaxiPartPostalCode = 1, kMaxiPartCountry = 2, kMaxiPartClass = 3;
constexpr int kMaxiParts = 4, kStripeTracks = 3, kRfidParts = 1;

// The field table as the value engine sees it; the label model provides it.
class FieldTable {
public:
    virtual ~FieldTable() = default;
    virtual int Count() const = 0;
    virtual bool Read(int index, FieldView& out) const = 0;
    virtual void WriteValue(int index, const std::string& value) = 0;
    virtual void WriteMask(int index, const std::string& mask) = 0;
    virtual void SetCounterLabelNumber(int index, int number) = 0;
    // Stores the text of one part (FieldView::parts) of a MaxiCode,
    // magnetic stripe or RFID field.
    virtual void WritePart(int index, int part, const std::string& text) = 0;
    // After a whole recalculation: texts set in printer fonts that print
    // capitals only are upper-cased.
    virtual void UppercaseDriverFontTexts() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // After a recalculation changed a field (mode nonzero: editing).
    virtual void FieldChanged(int index, int mode) = 0;
};

// The switches the references follow.
struct ReferenceOptions {
    bool counterMode = false;      // the print run forms counter values
};
ReferenceOptions& GetReferenceOptions();

// What the references ask of the print run and the symbol fields. The
// program answers every call.
class ReferenceServices {
public:
    virtual ~ReferenceServices() = default;
    // The value a counter field forms for the current label; false: none.
    virtual bool CounterValue(int index, std::string& value) = 0;
    // A text without its Code 128 function bytes.
    virtual std::string StripSpecialCodes(const std::string& text) = 0;
    // Whether GS1-128 data holds application identifier 00.
    virtual bool HoldsAi00(const std::string& value) = 0;
};
// Null: none installed (a call then ends the program); not owned.
void SetReferenceServices(ReferenceServices* services);

// What the recalculation asks about multi-line texts and two-dimensional
// symbols whose data an expression template builds from other fields.
class TemplateFieldServices {
public:
    virtual ~TemplateFieldServices() = default;
    // Whether the template names the field (upper-cased name); the default
    // compares each operand outside quoted literals, case-insensitively.
    virtual bool TemplateNamesField(const std::string& upperName, const std::string& templateText);
    // Builds the field's data from its template again and redraws it.
    virtual void RefreshTemplateField(int index, int kind, const std::string& templateText) = 0;
};
// Null: none installed (a call then ends the program); not owned.
void SetTemplateFieldServices(TemplateFieldServices* services);

void SetFieldTable(FieldTable* table);
FieldTable* GetFieldTable();

int FindFieldInExpression(const std::string& expression);
std::string GetFieldValue(int mode, size_t size, int index, int* isCounter, int* isVariable);
std::string EvaluateFieldExpression(int mode, size_t size, int index, const std::string& sourceText,
                                    int* isCounter, int* isVariable);
// The text of a magnetic stripe track's source: a formula's result with the
// source's decimals, or quoted literals ("" inside standing for one quote)
// and field values joined by "+", the first part that is no literal being
// the value of the field at index; unknown names are left out. At most size
// characters; the flags as GetFieldValue reports them for the fields used.
constexpr int kMagstripeExpressionMode = 16;
constexpr std::size_t kMagstripeSourceMax = 400;
std::string ResolveMagstripeSource(size_t size, int index, const std::string& sourceText, int* isCounter,
                                   int* isVariable);
// Text of a formula result with the decimals, decimal character and grouping.
std::string FormatFormulaResult(double value, int decimals, char decimalChar, bool grouping);
void MergeLinkedData(std::string& value, const std::string& mask, const std::string& data, int sourceIndex,
                     int start);
int AdaptMaskToLinkedData(std::string& mask, std::string& data, int start, bool fixedLength);
int ExpressionNamesField(const std::string& upperExpression, const std::string& upperName);
// Called after a text's or barcode's value changed, before the
// recalculation. The referring fields' masks are left as they are: the
// recalculation adapts masks made of '*' only to the new data, and a mask
// with literal or format characters keeps its layout.
void ApplyFieldReferenceToAll(int changedIndex, const std::string& newValue, const std::string& oldValue);
void RecalcFieldFromReferences(int mode, int changedIndex, bool lockTable);
void RecalcFieldFromReferencesAlt(int mode, bool lockTable);
void RecalcLinkedFields(int mode);
void RecalcLinkedFieldsPass(int mode);

// What a table of records asks of the content layer that owns them: a
// field's source name, start position and fixed-length switch, the table
// lock and the news of a changed field. The defaults: the source-name head
// of the kind data, start 1, not fixed, no lock, nobody told. The owner is
// the value engine's own view of the model (which locks the table around
// every use of it and tells the model itself), so each is an optional hook.
class RecordContent {
public:
    virtual ~RecordContent() = default;
    virtual std::string SourceName(const FieldRecord& record);
    virtual int StartPosition(const FieldRecord& /*record*/) { return 1; }
    virtual bool FixedLength(const FieldRecord& /*record*/) { return false; }
    virtual void Lock() {}
    virtual void Unlock() {}
    virtual void FieldChanged(int /*index*/, int /*mode*/) {}
};

// The value engine's view of a table of 308-byte field records.
class RecordFieldTable : public FieldTable {
public:
    // content: null for the defaults; not owned.
    RecordFieldTable(FieldRecord* records, int count, RecordContent* content = nullptr);
    int Count() const override;
    bool Read(int index, FieldView& out) const override;
    void WriteValue(int index, const std::string& value) override;
    void WriteMask(int index, const std::string& mask) override;
    void SetCounterLabelNumber(int index, int number) override;
    void WritePart(int index, int part, const std::string& text) override;
    // Records held apart from the model are not printed, so their printer
    // fonts' capitals are not the table's to apply; the model's own table
    // upper-cases its texts.
    void UppercaseDriverFontTexts() override {}
    void Lock() override;
    void Unlock() override;
    void FieldChanged(int index, int mode) override;

private:
    RecordContent& Content() const;

    FieldRecord* records_;
    int count_;
    RecordContent* content_;
};

// A text shown with its mask: shorter than a mask with a literal position
// beyond its end, it is filled with blanks to the mask's length; when only
// '*' lie beyond, the mask is cut to the text's length.
void FitTextToMask(std::string& mask, std::string& text);

// Parts of a source expression "expression:decimals:point".
std::string SourceExpressionOf(const std::string& source);
int SourceDecimalsOf(const std::string& source, int def);

}  // namespace tg
