// zorbel: converts a planning-unit-versus-species matrix file between the tabular
// layout and the relational layout, and puts relational files in planning-unit or
// species order. One conversion per run.
#pragma once

#include <cstdint>
#include <string>

extern const char* const sVersionString;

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

// "spname_" put in front of the output file's own name, in the output file's folder.
std::string species_name_file_name(const std::string& output);

}  // namespace zorbel
