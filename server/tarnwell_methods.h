/* Tarnwell: today's methods beside the factor method, C interface. A gas from a composition
 * (AGA-8 DETAIL, or GROSS worked out from it) or from GROSS method 1 or 2 inputs; its
 * compressibility, density and molar mass; its heating value and relative density (GPA 2172,
 * dry basis).
 *
 * Units at this interface: degF, psia, lbm/ft3, lbm/lbmol, Btu/ft3 (International Table Btu).
 *
 * Every function is thread-safe (a gas is never changed after it is made, so one gas may be used
 * from several threads at once), never lets an exception out and keeps no state between calls.
 * Functions returning a tarnwell_methods_status write their results only on TARNWELL_METHODS_OK,
 * except where stated. Structs passed in carry a `size` field: set it to sizeof the struct, as
 * the *_init functions do; a size this library does not know gives TARNWELL_METHODS_BAD_SIZE. */
#ifndef TARNWELL_METHODS_H
#define TARNWELL_METHODS_H

#include "tarnwell.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum tarnwell_methods_status {
    TARNWELL_METHODS_OK = 0,
    TARNWELL_METHODS_NULL_POINTER = 1, /* a pointer that must not be NULL was NULL */
    TARNWELL_METHODS_BAD_SIZE = 2,     /* a struct's size field is not one this library knows */
    TARNWELL_METHODS_BAD_ARGUMENT = 3, /* an unknown enum value, an index past the end */
    TARNWELL_METHODS_BAD_GAS = 4,      /* no gas can be made of these inputs; findings say why */
    TARNWELL_METHODS_OUT_OF_MEMORY = 5,
    TARNWELL_METHODS_INTERNAL_ERROR = 6 /* a fault inside the library; nothing was written */
} tarnwell_methods_status;

/* A short English text for a status; "unknown status" for a value not listed. Never NULL. */
TARNWELL_API const char *tarnwell_methods_status_text(tarnwell_methods_status status);

/* The 21 AGA-8 components, in AGA-8 order: index 0 "methane" to 20 "argon", spelled as the
 * Python keywords spell them ("carbon_dioxide", "n_butane"). NULL past the end. */
TARNWELL_API size_t tarnwell_component_count(void);
TARNWELL_API const char *tarnwell_component_name(size_t index);

typedef enum tarnwell_method_severity {
    TARNWELL_METHOD_ERROR = 0,  /* no number stands on these inputs */
    TARNWELL_METHOD_WARNING = 1 /* used outside the stated range by the caller's choice, or an
                                   input the method corrected (a composition normalised) */
} tarnwell_method_severity;

/* One finding. The texts live as long as the list they came from. */
typedef struct tarnwell_method_finding
{
    size_t size;
    const char *code; /* stable, e.g. "aga8-pressure-range" */
    tarnwell_method_severity severity;
    const char *input;   /* the input it is about, as the Python keyword names it; "" for none */
    const char *message; /* plain text with the value and the limit in it */
} tarnwell_method_finding;

/* A list of findings, owned by the caller. */
typedef struct tarnwell_method_findings tarnwell_method_findings;

/* The number of findings in the list; 0 for NULL. */
TARNWELL_API size_t tarnwell_method_findings_count(const tarnwell_method_findings *findings);
/* Finding `index` into *finding (whose size must be set). NULL_POINTER, BAD_SIZE, or
 * BAD_ARGUMENT for an index not below the count. */
TARNWELL_API tarnwell_methods_status tarnwell_method_findings_get(
    const tarnwell_method_findings *findings, size_t index, tarnwell_method_finding *finding);
/* 1 when an error finding is in the list, else 0 (also for NULL). */
TARNWELL_API int tarnwell_method_findings_has_error(const tarnwell_method_findings *findings);
/* Frees the list; NULL is a no-op. */
TARNWELL_API void tarnwell_method_findings_free(tarnwell_method_findings *findings);

/* A gas, made once and then only read. */
typedef struct tarnwell_gas tarnwell_gas;

/* A gas from mole fractions by component name (tarnwell_component_name; missing names are 0).
 * A sum within 1e-6 of 1 is used as given; within 1 % it is normalised with a warning;
 * any other sum, an unknown or repeated name, or a negative or non-finite fraction is
 * TARNWELL_METHODS_BAD_GAS with the error findings in *findings. On TARNWELL_METHODS_OK, *gas
 * is the new gas and *findings (when `findings` is not NULL) holds the warnings, empty when
 * there are none. Whether the composition is within AGA-8's normal range is found by each
 * calculation, since the caller chooses the range there. NULL_POINTER for a NULL `gas`, or NULL
 * `names` or `fractions` with count > 0; OUT_OF_MEMORY. On other statuses *gas is NULL. */
TARNWELL_API tarnwell_methods_status tarnwell_gas_new(const char *const *names,
                                                      const double *fractions, size_t count,
                                                      tarnwell_gas **gas,
                                                      tarnwell_method_findings **findings);

/* A gas from AGA-8 GROSS inputs at 60 degF and 14.73 psia: the real relative density, the
 * carbon dioxide mole fraction, and either the real gross heating value in Btu/ft3 (method 1;
 * nitrogen NaN) or the nitrogen mole fraction (method 2; heating_value NaN). Both or neither
 * given, or a description no gas fits even in the expanded range, is TARNWELL_METHODS_BAD_GAS
 * with the error findings. Such a gas computes by GROSS only. Otherwise as tarnwell_gas_new. */
TARNWELL_API tarnwell_methods_status tarnwell_gross_gas_new(double relative_density,
                                                            double heating_value, double nitrogen,
                                                            double carbon_dioxide,
                                                            tarnwell_gas **gas,
                                                            tarnwell_method_findings **findings);

/* Frees the gas; NULL is a no-op. */
TARNWELL_API void tarnwell_gas_free(tarnwell_gas *gas);

/* 1 when the gas was made from a composition, 0 when from GROSS inputs or NULL. */
TARNWELL_API int tarnwell_gas_has_composition(const tarnwell_gas *gas);

/* Mole fraction of component `index` after normalisation; NaN for a gas made from GROSS
 * inputs, an index past the end or NULL. */
TARNWELL_API double tarnwell_gas_fraction(const tarnwell_gas *gas, size_t index);

typedef enum tarnwell_gas_method {
    TARNWELL_GAS_DETAIL = 0, /* AGA-8 DETAIL; only for a gas made from a composition */
    TARNWELL_GAS_GROSS = 1   /* AGA-8 GROSS */
} tarnwell_gas_method;

typedef enum tarnwell_aga8_range {
    TARNWELL_AGA8_NORMAL = 0,  /* a composition outside AGA-8's normal range is an error */
    TARNWELL_AGA8_EXPANDED = 1 /* ... a warning; pressure and temperature limits stay errors */
} tarnwell_aga8_range;

/* Molar mass in lbm/lbmol from the method's own molar masses; NaN for a NULL gas, an unknown
 * method, or DETAIL for a gas made from GROSS inputs. */
TARNWELL_API double tarnwell_gas_molar_mass(const tarnwell_gas *gas, tarnwell_gas_method method);

/* The gas's state at one temperature and pressure. */
typedef struct tarnwell_gas_state
{
    size_t size;
    double z;            /* NaN when an error finding stands */
    double density;      /* lbm/ft3; NaN when an error finding stands */
    double molar_mass;   /* lbm/lbmol, from the method's own molar masses */
    const char *method;  /* "AGA-8 DETAIL" or "AGA-8 GROSS"; static text */
    const char *edition; /* the report and edition; static text */
} tarnwell_gas_state;

/* Sets size and the numbers to NaN, the texts to "". NULL is a no-op. */
TARNWELL_API void tarnwell_gas_state_init(tarnwell_gas_state *state);

/* Z, density and molar mass at temperature (degF) and pressure (psia), with the findings in
 * *findings when `findings` is not NULL: errors (outside the range, no convergence, a
 * non-finite input) leave z and density NaN. NULL_POINTER for a NULL gas or state; BAD_SIZE;
 * BAD_ARGUMENT for an unknown method or range, or DETAIL for a gas made from GROSS inputs;
 * OUT_OF_MEMORY. */
TARNWELL_API tarnwell_methods_status tarnwell_gas_at(const tarnwell_gas *gas,
                                                     tarnwell_gas_method method,
                                                     tarnwell_aga8_range range, double temperature,
                                                     double pressure, tarnwell_gas_state *state,
                                                     tarnwell_method_findings **findings);

/* The same for `count` points: point i reads its temperature at (const char *)temperature +
 * i * temperature_stride and its pressure likewise (strides in bytes, any sign, 0 repeats one
 * value), and writes z and density (lbm/ft3) the same way; NaN where an error finding stands.
 * z or density may be NULL when not wanted. Runs without allocating for each point. Same
 * statuses as tarnwell_gas_at; nothing is written on a status found before the first point. */
TARNWELL_API tarnwell_methods_status
tarnwell_gas_at_many(const tarnwell_gas *gas, tarnwell_gas_method method, tarnwell_aga8_range range,
                     size_t count, const double *temperature, ptrdiff_t temperature_stride,
                     const double *pressure, ptrdiff_t pressure_stride, double *z,
                     ptrdiff_t z_stride, double *density, ptrdiff_t density_stride);

/* Heating value and relative density by GPA 2172 with GPA 2145 values, dry basis. */
typedef struct tarnwell_heating_value
{
    size_t size;
    double ideal_gross;            /* Btu/ft3 at the base, ideal gas */
    double real_gross;             /* Btu/ft3 at the base, real gas */
    double z;                      /* the gas's compressibility at the base, by GPA 2172 */
    double molar_mass;             /* lbm/lbmol, GPA 2145's molar masses */
    double relative_density_ideal; /* air = 1 */
    double relative_density_real;
    double base_temperature; /* degF */
    double base_pressure;    /* psia */
    const char *method;      /* "GPA 2172-09"; static text */
    const char *constants;   /* "GPA 2145-09"; static text */
} tarnwell_heating_value;

/* Sets size and the numbers to NaN, the texts to "". NULL is a no-op. */
TARNWELL_API void tarnwell_heating_value_init(tarnwell_heating_value *value);

/* Heating value and relative density of a gas made from a composition at the base temperature
 * (degF) and base pressure (psia), with its findings (water in the composition, a base that is
 * not a positive finite number: errors, the numbers NaN; a base temperature other than 60 degF:
 * a warning). NULL_POINTER for a NULL gas or value; BAD_SIZE; BAD_ARGUMENT for a gas made from
 * GROSS inputs, which has no composition; OUT_OF_MEMORY. */
TARNWELL_API tarnwell_methods_status
tarnwell_gas_heating_value(const tarnwell_gas *gas, double base_temperature, double base_pressure,
                           tarnwell_heating_value *value, tarnwell_method_findings **findings);

/* ---------------------------------------------------------------------------------------------
 * The orifice equation: AGA-3 1992 (flange taps) or ISO 5167-2:2003 (corner, flange, D and D/2
 * taps), the discharge coefficient iterated with the pipe Reynolds number, the densities from
 * the gas at the upstream tap and at base, energy from the gas's heating value at base. */

typedef enum tarnwell_orifice_standard {
    TARNWELL_AGA3_1992 = 0,
    TARNWELL_ISO5167_2003 = 1
} tarnwell_orifice_standard;

typedef enum tarnwell_taps {
    TARNWELL_TAPS_FLANGE = 0,
    TARNWELL_TAPS_CORNER = 1,
    TARNWELL_TAPS_D_AND_D_OVER_2 = 2
} tarnwell_taps;

typedef enum tarnwell_static_tap {
    TARNWELL_STATIC_TAP_UPSTREAM = 0,
    TARNWELL_STATIC_TAP_DOWNSTREAM = 1 /* the upstream pressure is this plus the differential */
} tarnwell_static_tap;

/* The expansion coefficient per degF of "stainless" (304 and 316), "monel" or "carbon_steel";
 * NaN for another name or NULL. */
TARNWELL_API double tarnwell_material_expansion(const char *material);

/* One reading. */
typedef struct tarnwell_orifice_reading
{
    size_t size;
    tarnwell_orifice_standard standard;
    tarnwell_taps taps;
    tarnwell_static_tap static_tap;
    int pressure_is_gauge;                 /* 1: pressure is gauge, atmospheric_pressure is added */
    double bore, pipe;                     /* in, as measured at 68 degF */
    double bore_expansion, pipe_expansion; /* per degF */
    double differential;                   /* inches of water at 60 degF */
    double pressure;                       /* psia (or psig) at the static tap */
    double atmospheric_pressure;           /* psia; used only for gauge pressure */
    double temperature;                    /* degF */
    double base_temperature, base_pressure; /* degF, psia */
    double isentropic_exponent;
    double viscosity; /* cP */
} tarnwell_orifice_reading;

/* Sets size; AGA-3 1992, flange taps, upstream static tap, absolute pressure; the six readings
 * (bore, pipe, differential, pressure, atmospheric pressure, temperature) NaN, so one left unset
 * is an error finding and never 0; stainless bore and carbon steel pipe; base 60 degF and
 * 14.73 psia; isentropic exponent 1.3; viscosity 0.010268 cP. NULL is a no-op. */
TARNWELL_API void tarnwell_orifice_reading_init(tarnwell_orifice_reading *reading);

/* The result of one reading. Every number is NaN when an error finding of the orifice equation
 * or the gas stands. A heating value that cannot be had (an error finding of GPA 2172, or a
 * gas given by GROSS inputs at a base other than 60 degF and 14.73 psia) leaves heating_value
 * and energy_flow NaN and the flow standing. */
typedef struct tarnwell_orifice_result
{
    size_t size;
    double cd, ev, y, beta, reynolds;
    double z_flowing, z_base;
    double density_flowing, density_base;   /* lbm/ft3 */
    double mass_flow;                       /* lbm/h */
    double volume_flow;                     /* Mcf/d at base */
    double heating_value;                   /* Btu/ft3 at base, real gross, dry */
    double energy_flow;                     /* MMBtu/d */
    int iterations;                         /* of the discharge coefficient */
    const char *standard;                   /* "AGA-3" or "ISO 5167-2"; static text */
    const char *edition;                    /* "1992" or "2003"; static text */
    const char *taps, *static_tap;          /* "flange", ...; "upstream", ...; static text */
    const char *gas_method, *gas_edition;   /* static text */
    double base_temperature, base_pressure; /* degF, psia */
} tarnwell_orifice_result;

/* Sets size and every number to NaN, the texts to "". NULL is a no-op. */
TARNWELL_API void tarnwell_orifice_result_init(tarnwell_orifice_result *result);

/* The flow of one reading of `gas` by `method` in `range`, with the findings (errors first as
 * found: inputs, the edition's limits, the gas) in *findings when `findings` is not NULL.
 * NULL_POINTER for a NULL gas, reading or result; BAD_SIZE for either struct; BAD_ARGUMENT for
 * an unknown enum value, or DETAIL for a gas made from GROSS inputs; OUT_OF_MEMORY. */
TARNWELL_API tarnwell_methods_status tarnwell_orifice_flow(const tarnwell_gas *gas,
                                                           tarnwell_gas_method method,
                                                           tarnwell_aga8_range range,
                                                           const tarnwell_orifice_reading *reading,
                                                           tarnwell_orifice_result *result,
                                                           tarnwell_method_findings **findings);

/* A column of numbers: row i reads the double at (const char *)data + i * stride (bytes, any
 * sign; 0 repeats one value). */
typedef struct tarnwell_method_column
{
    const double *data;
    ptrdiff_t stride;
} tarnwell_method_column;

/* A column written: row i at (char *)data + i * stride; NULL data writes nothing. */
typedef struct tarnwell_method_output
{
    double *data;
    ptrdiff_t stride;
} tarnwell_method_output;

/* Readings as columns; the choices hold for every row. */
typedef struct tarnwell_orifice_columns
{
    size_t size;
    tarnwell_orifice_standard standard;
    tarnwell_taps taps;
    tarnwell_static_tap static_tap;
    int pressure_is_gauge;
    tarnwell_method_column bore, pipe, bore_expansion, pipe_expansion, differential, pressure,
        atmospheric_pressure, temperature, base_temperature, base_pressure, isentropic_exponent,
        viscosity;
} tarnwell_orifice_columns;

/* The numbers of tarnwell_orifice_result as columns. */
typedef struct tarnwell_orifice_outputs
{
    size_t size;
    tarnwell_method_output cd, ev, y, beta, reynolds, z_flowing, z_base, density_flowing,
        density_base, mass_flow, volume_flow, heating_value, energy_flow;
} tarnwell_orifice_outputs;

/* tarnwell_orifice_flow for `count` rows, each written as its result's numbers (NaN where an
 * error stands). Every input column's data must be non-NULL when count > 0 (NULL_POINTER).
 * Otherwise the statuses of tarnwell_orifice_flow; nothing is written on a status found before
 * the first row, rows may be partly written on OUT_OF_MEMORY or INTERNAL_ERROR. */
TARNWELL_API tarnwell_methods_status tarnwell_orifice_flow_many(
    const tarnwell_gas *gas, tarnwell_gas_method method, tarnwell_aga8_range range,
    const tarnwell_orifice_columns *columns, size_t count, const tarnwell_orifice_outputs *outputs);

/* A finding's code and severity alone, as the column call below gives them for each row (it has
 * no size field: it is the element of an array the caller provides, so it does not grow). */
typedef struct tarnwell_method_code
{
    const char *code; /* static text, as tarnwell_method_finding's code */
    tarnwell_method_severity severity;
} tarnwell_method_code;

/* tarnwell_orifice_flow_many with each row's findings as codes, for a caller that reports them
 * (a status column) and would otherwise compute a row twice. With counts not NULL, row i's
 * findings go to codes[i * capacity ..] as codes and severities, errors first and then
 * warnings, each in the order tarnwell_orifice_flow gives them, at most capacity of them, and
 * how many it has, which may exceed capacity, to counts[i]. With counts NULL, this is
 * tarnwell_orifice_flow_many. Otherwise as tarnwell_orifice_flow_many, and NULL_POINTER also
 * for count > 0 with counts not NULL, codes NULL and capacity > 0. */
TARNWELL_API tarnwell_methods_status tarnwell_orifice_flow_many_codes(
    const tarnwell_gas *gas, tarnwell_gas_method method, tarnwell_aga8_range range,
    const tarnwell_orifice_columns *columns, size_t count, const tarnwell_orifice_outputs *outputs,
    tarnwell_method_code *codes, size_t capacity, size_t *counts);

#ifdef __cplusplus
}
#endif

#endif
