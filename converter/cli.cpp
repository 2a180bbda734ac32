// The driver: banner, command line, one conversion, exit status.
#include <cstdio>
#include <cstdlib>

#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "console.hpp"
#include "debug_log.hpp"
#include "io.hpp"
#include "numbers.hpp"
#include "platform.hpp"
#include "zorbel.hpp"

const char* const sVersionString = "Tarsel matrix converter v1.2";

namespace zorbel {

namespace {
constexpr const char* kCreditText = "Written by the Tarsel tools developers";
constexpr const char* kContactText = "tarsel-tools@example.org";
}  // namespace

namespace {

// The outputs are in place by now; standard output that cannot take the counts (a full disk,
// a reader gone) still fails the run, since what it reports is lost. Said on standard error.
int finish_standard_output() {
    if (platform::close_standard_output()) return 0;
    constexpr char kMessage[] = "cannot write standard output\nAborting Program.";
    platform::write_error_stream(kMessage, sizeof kMessage - 1);
    return 1;
}

int run_conversion(const std::vector<std::string>& argv) {
    say("\n        ");
    say(sVersionString);
    say(" \n\n   ");
    say(kCreditText);
    say("\n\n   ");
    say(kContactText);
    say("\n\n");
    const int nargs = static_cast<int>(argv.size()) - 1;
    if (nargs < 3) display_usage();
    const std::int32_t type = read_int_argument(argv[1]);
    const std::string& input = argv[2];
    const std::string& output = argv[3];
    set_input_name(input);
    open_debug_log();
    if (type < 1 || type > 5) display_usage();
    switch (type) {
    case 1:
        ExecuteMatrixConversion_Tabular_To_Relational(input, output);
        break;
    case 5: {
        // Without the base species index there is nothing to add: show how to call it.
        if (nargs < 4) display_usage();
        const std::int32_t base = read_int_argument(argv[4]);
        ExecuteMatrixConversion_Tabular_To_Relational_AddSpeciesIndex(input, output, base, nargs >= 5 ? 1 : 0,
                                                                       nargs >= 6 ? 1 : 0);
        break;
    }
    default:
        ExecuteMatrixConversion_order(input, output, type);
        break;
    }
    return finish_standard_output();
}

}  // namespace

int run(int argc, char** argv) {
    platform::prepare_process();
    // The arguments are built inside the try block too, so running out of memory there is handled
    // like in the conversion.
    try {
        const std::vector<std::string> args = platform::arguments(argc, argv);
        return run_conversion(args);
    } catch (const std::bad_alloc&) {
        // No return statement follows the handlers, so run relies on this call not returning.
        abort_not_enough_memory();
    } catch (const std::system_error&) {
        // A thread that could not start where no fewer would do.
        abort_not_enough_memory();
    }
}

}  // namespace zorbel

void display_usage() {
    zorbel::discard_outputs();
    // Whatever stdout still holds goes out before the usage text, which goes to stderr.
    std::fflush(stdout);
    std::fputs("\n"
               "NOTE: Input field order is assumed to be species,pu,amount\n"
               "\n"
               "Usage: zorbel [conversion type] [input file name] [output file name]\n"
               "                   {value} {suppress header row} {convert m2 to hectares}\n"
               "\n"
               "Where conversion type is:\n"
               "\n"
               "  1 Tabular format to relational format.\n"
               "  2 Species order to planning unit order.\n"
               "  3 Planning unit to species order order.\n"
               "  4 Species order to planning unit order,\n"
               "    input field order is pu,species,amount.\n"
               "  5 Tabular format to relational format,\n"
               "    add value to base species index.\n"
               "\n"
               "Parameters in {curly brackets} apply only to conversion type 5.\n",
               stderr);
    std::exit(1);
}
