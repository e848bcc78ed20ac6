// Database fields of a print job: frozen for a job whose labels repeat one
// record, fetched and sized per record for a job that reads the links.
#pragma once
#include <cstdint>
#include <vector>

namespace tgprint {

// Every database-fed field becomes a fixed one marked frozen (a database
// picture is redrawn once at its rectangle's size); MaxiCode parts and
// stripe tracks fed from a database are marked frozen.
void FreezeDatabaseFields();
// The reverse for what the freeze marked: the database source again, and a
// picture reloaded from the file it names.
void RestoreDatabaseFields();
// Whether a field of the label takes its data from a database source (a
// "#" marker).
bool LabelHasDatabaseFields();
// Whether the field carries the frozen mark.
int FieldHasVariableData(int index);
// Left-aligned database texts without a fixed size, and database barcodes
// whose rectangle follows their content, take the size of their values;
// lock holds the field table meanwhile.
void ResizeDatabaseFields(bool lock);
// The current record's values of the database texts, barcodes, multi-line
// texts and pictures; false (the error shown) when a request failed.
bool FetchRecordFields();
// Whether a database multi-line text or picture got nothing from the
// current record: it is left out of the label.
bool RecordFieldMissing(int index);

// For a job that reads the links: the pictures and texts the database
// multi-line texts and pictures show before the job are theirs again after
// it. Destroyed after the field records are given back.
class RecordFieldsGuard {
public:
    explicit RecordFieldsGuard(bool active);
    ~RecordFieldsGuard();
    RecordFieldsGuard(const RecordFieldsGuard&) = delete;
    RecordFieldsGuard& operator=(const RecordFieldsGuard&) = delete;

private:
    struct Saved {
        int index;
        bool had = false;           // the field held a text or picture
        std::uint32_t text = 0;     // the multi-line text's copy (a block key)
        void* picture = nullptr;    // the picture's copy (a bitmap)
    };
    std::vector<Saved> saved_;
};

}  // namespace tgprint
