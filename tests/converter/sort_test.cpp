/*
 * Checks that the heap sorts leave records not merely in key order but in exactly the order a
 * plain heap sort gives, equal keys included. Each record's amount is its input position, so
 * comparing amounts after a sort compares whole permutations. The same reference judges three
 * forms: whole records, 64-bit items holding a key and an index, and 32-bit items made by
 * CompactPlan. Builds with several workers must also match the build with one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "compact_keys.hpp"
#include "heapsort.hpp"

namespace {

// The sort as its steps read, on whole records with plain swaps: the reference for
// the order of equal keys.
template <class Key>
void reference_sift(std::vector<MatrixRecord>& a, std::int64_t root, std::int64_t bottom, Key key) {
    // The bottom index is inclusive, so the loop runs while the root still has a left child inside
    // the heap.
    while (2 * root + 1 <= bottom) {
        std::int64_t child = 2 * root + 1;
        // On a tie between the children the right one is taken, and below a root equal to its
        // child stays put. Both choices decide where equal keys end up, so changing either
        // comparison changes the expected order throughout these tests.
        if (child + 1 <= bottom && key(a[child + 1]) >= key(a[child])) child = child + 1;
        if (key(a[root]) < key(a[child])) {
            std::swap(a[root], a[child]);
            root = child;
        } else {
            return;
        }
    }
}

template <class Key>
void reference_heap_sort(std::vector<MatrixRecord>& a, Key key) {
    const std::int64_t count = static_cast<std::int64_t>(a.size());
    if (count <= 1) return;
    // Records from count / 2 on have no children, so the build starts just before them. The index
    // is signed so that the loop can step past 0 and end.
    for (std::int64_t p = count / 2 - 1; p >= 0; --p) reference_sift(a, p, count - 1, key);
    for (std::int64_t i = count - 1; i >= 1; --i) {
        // The largest remaining record goes to its final place i, and the heap shrinks to the
        // records before it.
        std::swap(a[0], a[i]);
        reference_sift(a, 0, i - 1, key);
    }
}

const auto kPu = [](const MatrixRecord& r) { return r.pu; };
const auto kSp = [](const MatrixRecord& r) { return r.species; };

// Records whose amount is their input position, so the order of equal keys shows.
std::vector<MatrixRecord> records(std::size_t n, int distinct, std::mt19937& rng) {
    std::vector<MatrixRecord> r(n);
    std::uniform_int_distribution<int> pick(0, distinct - 1);
    for (std::size_t i = 0; i < n; ++i) {
        int k = pick(rng);
        // Signed keys, spread wide: the comparison must be of signed 32-bit values.
        std::int32_t key = static_cast<std::int32_t>(static_cast<std::uint32_t>(k) * 2654435761u);
        if (k == 3) key = INT32_MIN;
        if (k == 4) key = INT32_MAX;
        // The complement reverses the key order while keeping the same groups of equal keys, so
        // sorting by the wrong field gives a different result as soon as two keys differ.
        r[i] = MatrixRecord{static_cast<double>(i), key, ~key};
    }
    return r;
}

std::vector<double> order(const std::vector<MatrixRecord>& r) {
    std::vector<double> o;
    for (const auto& x : r) o.push_back(x.amount);
    return o;
}

TEST(HeapSort, HandWorkedEqualKeys) {
    // Worked by hand from the steps: neither comes out in input order.
    std::vector<MatrixRecord> r = {{0, 5, 1}, {1, 5, 2}, {2, 5, 3}};
    heapSort_PUorder(r.data(), 3);
    // All keys are equal, so no sift moves anything. The swaps alone turn 0 1 2 into 2 1 0 and
    // then 1 2 0.
    EXPECT_EQ(order(r), (std::vector<double>{1, 2, 0}));
    std::vector<MatrixRecord> s = {{0, 30, 1}, {1, 10, 1}, {2, 30, 1}, {3, 10, 1}};
    heapSort_PUorder(s.data(), 4);
    // The build changes nothing. Swapping the ends gives 3 1 2 0, the sift lifts record 2 to the
    // root, the next swap returns it to the third place, and the last swap exchanges 3 and 1.
    EXPECT_EQ(order(s), (std::vector<double>{1, 3, 2, 0}));
}

TEST(HeapSort, SameOrderAsTheReferenceForEverySize) {
    std::mt19937 rng(2024);
    for (std::size_t n = 0; n <= 2000; ++n) {
        int distinct = 1 + static_cast<int>(n % 64);
        std::vector<MatrixRecord> input = records(n, distinct, rng);

        std::vector<MatrixRecord> ref_pu = input, ref_sp = input;
        reference_heap_sort(ref_pu, kPu);
        reference_heap_sort(ref_sp, kSp);
        // The reference is itself checked for ascending keys, since all later comparisons lean on
        // it.
        for (std::size_t i = 1; i < n; ++i) ASSERT_LE(ref_pu[i - 1].pu, ref_pu[i].pu);

        std::vector<MatrixRecord> pu = input, sp = input;
        heapSort_PUorder(pu.data(), static_cast<std::int64_t>(n));
        heapSort_SPorder(sp.data(), static_cast<std::int64_t>(n));
        ASSERT_EQ(order(pu), order(ref_pu)) << n;
        ASSERT_EQ(order(sp), order(ref_sp)) << n;

        zorbel::SortItems room(n);
        std::uint64_t* items = room.data();
        for (std::size_t i = 0; i < n; ++i) items[i] = zorbel::make_item(input[i].pu, static_cast<std::uint32_t>(i));
        zorbel::heap_sort_items(items, n);
        std::vector<double> fast;
        // Items are not records: each one leads back to its record through the index packed into
        // it.
        for (std::size_t i = 0; i < n; ++i) fast.push_back(input[zorbel::item_index(items[i])].amount);
        ASSERT_EQ(fast, order(ref_pu)) << n;
    }
}

TEST(HeapSort, LargeInputSameAsReference) {
    std::mt19937 rng(99);
    for (int distinct : {3, 1000, 1 << 20}) {
        std::vector<MatrixRecord> input = records(300000, distinct, rng);
        std::vector<MatrixRecord> ref = input;
        reference_heap_sort(ref, kPu);
        zorbel::SortItems room(input.size());
        std::uint64_t* items = room.data();
        for (std::size_t i = 0; i < input.size(); ++i)
            items[i] = zorbel::make_item(input[i].pu, static_cast<std::uint32_t>(i));
        zorbel::heap_sort_items(items, input.size());
        for (std::size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ(input[zorbel::item_index(items[i])].amount, ref[i].amount) << i;
    }
}

}  // namespace

namespace {

TEST(HeapSort, BuildOnSeveralProcessorsMovesTheSameItems) {
    // Sizes that fill the last level barely, partly and wholly, and keys from few to many.
    std::mt19937 rng(7);
    struct Case {
        std::size_t n;
        std::uint32_t distinct;
    };
    // A heap of 2^20 - 1 items has full levels, so the first size puts just 4 items on a new last
    // level and the third fills that level completely.
    for (Case c : {Case{(std::size_t{1} << 20) + 3, 3}, Case{(std::size_t{1} << 20) + 300001, 1000},
                   Case{(std::size_t{1} << 21) - 1, 1u << 30}}) {
        zorbel::SortItems alone(c.n), shared(c.n);
        std::uniform_int_distribution<std::uint32_t> pick(0, c.distinct - 1);
        for (std::size_t i = 0; i < c.n; ++i) {
            const auto key = static_cast<std::int32_t>(pick(rng) * 2654435761u);
            alone.data()[i] = shared.data()[i] = zorbel::make_item(key, static_cast<std::uint32_t>(i));
        }
        zorbel::heap_build(alone.data(), c.n, 1);
        zorbel::heap_build(shared.data(), c.n, 4);
        // The heap arrays themselves are compared, not a sorted result, because the layout after
        // the build decides how equal keys come out later.
        ASSERT_TRUE(std::equal(alone.data(), alone.data() + c.n, shared.data())) << c.n;
    }
}

}  // namespace

namespace {

// Records with keys in a narrow range, negative ones among them, and the amount their
// input position.
std::vector<MatrixRecord> narrow_records(std::size_t n, int distinct, std::mt19937& rng) {
    std::vector<MatrixRecord> r(n);
    std::uniform_int_distribution<int> pick(0, distinct - 1);
    for (std::size_t i = 0; i < n; ++i) r[i] = MatrixRecord{static_cast<double>(i), pick(rng) - distinct / 2, 0};
    return r;
}

// The input positions in the order the sort on compact items leaves them; empty when the
// keys were refused.
std::vector<double> compact_sort_order(const std::vector<MatrixRecord>& input, unsigned workers = 1) {
    // The keys are turned into items in place, each record is given its place by key and file
    // order, and the sorted items are then translated back through those places.
    const std::size_t n = input.size();
    zorbel::SortRoom<std::uint32_t> room(n);
    std::uint32_t* items = room.data();
    for (std::size_t i = 0; i < n; ++i) items[i] = static_cast<std::uint32_t>(input[i].pu);
    zorbel::CompactPlan plan;
    // With at least one record, the empty result cannot equal the reference order, so a refusal
    // fails the calling test.
    if (!plan.make_items(items, n)) return {};
    std::vector<double> by_place(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t place = 0;
        // Calls must follow file order, because each one takes the next free place of its key.
        // EXPECT is used since ASSERT needs a function returning void.
        EXPECT_TRUE(plan.next_place(input[i].pu, place));
        by_place[place] = input[i].amount;
    }
    zorbel::heap_build(items, n, plan.keys(), workers);
    zorbel::heap_extract(items, n, plan.keys());
    std::vector<double> got;
    for (std::size_t i = 0; i < n; ++i) got.push_back(by_place[plan.place_of(items[i])]);
    return got;
}

TEST(CompactItems, SameOrderAsTheReferenceForEverySize) {
    std::mt19937 rng(2025);
    // Starts at 1 because a plan refuses zero keys.
    for (std::size_t n = 1; n <= 2000; ++n) {
        std::vector<MatrixRecord> input = narrow_records(n, 1 + static_cast<int>(n % 64), rng);
        std::vector<MatrixRecord> ref = input;
        reference_heap_sort(ref, kPu);
        ASSERT_EQ(compact_sort_order(input), order(ref)) << n;
    }
}

TEST(CompactItems, LargeInputsAndTheBuildOnSeveralProcessors) {
    std::mt19937 rng(5);
    struct Case {
        std::size_t n;
        int distinct;
    };
    for (Case c : {Case{300000, 1}, Case{300000, 1000}, Case{(std::size_t{1} << 20) + 3, 3},
                   Case{(std::size_t{1} << 20) + 300001, 90000}}) {
        std::vector<MatrixRecord> input = narrow_records(c.n, c.distinct, rng);
        std::vector<MatrixRecord> ref = input;
        reference_heap_sort(ref, kPu);
        ASSERT_EQ(compact_sort_order(input, 1), order(ref)) << c.n;
        ASSERT_EQ(compact_sort_order(input, 4), order(ref)) << c.n;
    }
}

TEST(CompactPlan, ItemsNameTheirRecords) {
    // Keys -3 < 5 < 7 get ranks 0, 1, 2; the largest group (three 5s) needs two low bits.
    std::vector<std::uint32_t> keys = {5, static_cast<std::uint32_t>(-3), 5, 7, static_cast<std::uint32_t>(-3), 5};
    zorbel::CompactPlan plan;
    ASSERT_TRUE(plan.make_items(keys.data(), keys.size()));
    EXPECT_EQ(plan.keys().shift, 2u);
    // An item is the rank shifted left by 2 plus the record's number within its key: the third 5
    // has rank 1 and number 2, giving 6.
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{4, 0, 5, 8, 1, 6}));
    // Places in key order, each key's records in file order: -3 -3 5 5 5 7.
    const std::int32_t file[] = {5, -3, 5, 7, -3, 5};
    std::vector<std::uint32_t> places(6);
    for (std::uint32_t i = 0; i < 6; ++i) ASSERT_TRUE(plan.next_place(file[i], places[i]));
    EXPECT_EQ(places, (std::vector<std::uint32_t>{2, 0, 3, 5, 1, 4}));
    for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(plan.place_of(keys[i]), places[i]);
    // Every place is taken: no key has room for one more record, and keys never counted have none.
    std::uint32_t place = 0;
    // 6 lies between counted keys, -4 and 8 lie just outside them, and the last two are the ends
    // of the key type.
    for (std::int32_t key : {5, -3, 7, 6, -4, 8, INT32_MIN, INT32_MAX}) EXPECT_FALSE(plan.next_place(key, place)) << key;
}

TEST(CompactPlan, LeavesKeysThatNeedMoreRoomToTheWideItems) {
    std::vector<std::uint32_t> few_far = {static_cast<std::uint32_t>(INT32_MIN), 0, static_cast<std::uint32_t>(INT32_MAX)};
    // One key 2^20 + 1 times (21 low bits) beside 4 097 others (13 bits of rank).
    std::vector<std::uint32_t> crowded(std::size_t{1} << 21);
    // 21 and 13 bits make 34, two more than a 32-bit item holds.
    for (std::size_t i = 0; i < crowded.size(); ++i) crowded[i] = i <= (std::size_t{1} << 20) ? 0 : 1 + i % 4097;
    std::vector<std::uint32_t> spread(200000);
    // The keys are all distinct and reach 19 399 903, about 97 times their count.
    for (std::size_t i = 0; i < spread.size(); ++i) spread[i] = static_cast<std::uint32_t>(i * 97);
    struct Case {
        const char* what;
        std::vector<std::uint32_t>* keys;
    };
    for (Case c : {Case{"keys at both ends of the range", &few_far}, Case{"more bits than an item has", &crowded},
                   Case{"a range far wider than the count", &spread}}) {
        // A refusal must leave the keys as they were, so a copy is kept for comparison.
        const std::vector<std::uint32_t> before = *c.keys;
        zorbel::CompactPlan plan;
        EXPECT_FALSE(plan.make_items(c.keys->data(), c.keys->size())) << c.what;
        EXPECT_TRUE(*c.keys == before) << c.what << ": the keys changed";
    }
    zorbel::CompactPlan none;
    EXPECT_FALSE(none.make_items(nullptr, 0));
}

}  // namespace
