// The readings of an order conversion's input: the whole records in file order, or the sort
// keys alone and later the whole records again, checked against the keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "compact_keys.hpp"
#include "heapsort.hpp"
#include "io.hpp"
#include "platform.hpp"
#include "record_store.hpp"

namespace zorbel {

// The input's fields: species,pu,amount (types 2, 3) or pu,species,amount (type 4).
enum class FieldOrder { species_first, pu_first };
enum class SortKey { planning_unit, species };

struct OrderJob {
    FieldOrder fields;
    SortKey key;
    bool make_items;  // sort items made while reading (not for the traced sorts)
};

inline std::int32_t key_of(const MatrixRecord& r, SortKey key) { return key == SortKey::planning_unit ? r.pu : r.species; }

// What reading the records learned.
struct RecordsRead {
    std::size_t count = 0;
    std::size_t text_bytes = 0;  // length of their relational text
    SortItems items;             // made on the way, or empty when they are still to make
    SortRoom<std::uint32_t> keys;  // when only the keys were read: theirs, in file order
    std::uint64_t key_sum = 0;   // of the key marks, when only the keys were read
    // The input's stamp, taken before the keys were read.
    std::optional<platform::FileStamp> stamp;
};

// Reads every record after the header line, in file order, into `store`. For a regular
// file the room for the records (and, with job.make_items, their sort items, made on the
// way) is judged from the first block; when more records come the store grows, and the
// items are dropped, to be made afterwards. A pipe's items are always made afterwards.
RecordsRead read_records(InputFile& in, RecordStore& store, const OrderJob& job);

// Reads the sort keys alone of a regular file, every record after the header line in file
// order; false (the keys dropped) when the file holds more records than its first block
// led to expect, so that it is read again in full.
bool read_keys(InputFile& in, const OrderJob& job, RecordsRead& got);

// Reads the whole records of `in` again, on one processor, into room for `count` records:
// in file order, or with `plan` each at its place in key order; true when they are as many
// and have the keys the sort items were made from, and the file's stamp is still keys.stamp.
bool read_records_again(InputFile& in, MatrixRecord* records, const OrderJob& job, const RecordsRead& keys,
                        CompactPlan* plan, std::size_t& text_bytes);

// The stamp of the input file; none when the system cannot give it.
std::optional<platform::FileStamp> input_stamp(const InputFile& in);

// Back to the first record, for another reading of the whole file.
void restart_reading(InputFile& in);

}  // namespace zorbel
