// zorbel: converts a planning-unit-versus-species matrix file between the tabular
// layout and the relational layout, and puts relational files in planning-unit or
// species order. One conversion per run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

extern const char* const sVersionString;
// Sort trace switch, fixed when the program is built (CMake option ZORBEL_DEBUG_SORT).
extern const int iDebugSort;
// The debug log "debug_log.txt" while the trace switch is on, else null.
extern std::FILE* debugfp;
// Each trace line is formatted here, then written to the debug log.
extern std::string sDebugLine;

[[noreturn]] void display_usage();

void ExecuteMatrixConversion_Tabular_To_Relational(const std::string& input, const std::string& output);
void ExecuteMatrixConversion_Tabular_To_Relational_AddSpeciesIndex(const std::string& input,
                                                                    const std::string& output,
                                                                    std::int32_t base_species_index,
                                                                    int suppress_header_row,
                                                                    int convert_m2_to_hectares);
void ExecuteMatrixConversion_order(const std::string& input, const std::string& output, int conversion_type);

namespace zorbel {

// The whole program: banner, arguments, one conversion; returns the exit status
// (failures end the process themselves).
int run(int argc, char** argv);

// Writes sDebugLine to the debug log.
void write_debug_line();
// Writes the log's closing line and closes it, before the conversion reports success.
void finish_debug_log();

// "spname_" put in front of the output file's own name, in the output file's folder.
std::string species_name_file_name(const std::string& output);

}  // namespace zorbel
