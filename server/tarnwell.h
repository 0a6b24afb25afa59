/* Tarnwell: the orifice gas-flow server, C interface.
 *
 * One object type, created with tarnwell_flow_class_new and freed with
 * tarnwell_flow_class_free. Each object keeps its own state between calls; calls on one
 * object must not overlap, separate objects may be used from separate threads. */
#ifndef TARNWELL_H
#define TARNWELL_H

/* The library is built with hidden symbols; this marks what it exports. Shared only on ELF
 * platforms: on Windows the flow server is the COM DLL, which exports no C or C++ API. */
#if defined(__GNUC__) && !defined(_WIN32)
#define TARNWELL_API __attribute__((visibility("default")))
#else
#define TARNWELL_API
#endif

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tarnwell_flow_class tarnwell_flow_class;

/* A new object with its state at zero; NULL only when out of memory. */
TARNWELL_API tarnwell_flow_class *tarnwell_flow_class_new(void);

/* Frees the object; NULL is a no-op. */
TARNWELL_API void tarnwell_flow_class_free(tarnwell_flow_class *object);

/* Flow of natural gas in thousands of standard cubic feet per day at base 60 degF and
 * 14.73 psia, latitude 42, elevation 300 ft. meter and plate in inches, temp in degF,
 * pressure in psi gauge, difference in psi. Returns 0 for a NULL object, for any non-finite
 * argument (the object's state is then left untouched) and when the flow itself cannot be
 * computed (for instance a negative difference). Never reports an error otherwise. Runs
 * with every floating-point trap masked and leaves the caller's traps and flags as they were. */
TARNWELL_API double tarnwell_calc_flow(tarnwell_flow_class *object, double meter, double plate,
                                       double spec_gravity, double temp, double pressure,
                                       double difference);

/* The library's version as major "." two-digit minor, for instance "99.00". */
TARNWELL_API const char *tarnwell_version(void);

/* ---------------------------------------------------------------------------------------------
 * The calculation itself, with base conditions and site as inputs: the factors of one reading,
 * its range findings, the two solvers and a batch of readings over strided columns.
 *
 * Every function below is thread-safe, keeps no state between calls (each calculation runs on
 * a new engine, as a new flow-server object would), never lets an exception or a signal out,
 * and leaves the caller's floating-point traps and flags as they were. Those that return a
 * tarnwell_status write their results only on TARNWELL_OK (the solvers also on
 * TARNWELL_NO_SOLUTION); on any other status they write nothing.
 *
 * Structs passed in carry a `size` field: set it to sizeof the struct, as the *_init functions
 * do. A size this library does not know gives TARNWELL_BAD_SIZE. Each enum ends in a *_MAX_ENUM
 * that keeps it int-sized, so any int passed for one is a value the library can answer (as
 * "unknown"), never undefined. */

typedef enum tarnwell_status {
    TARNWELL_OK = 0,
    TARNWELL_NULL_POINTER = 1, /* a pointer that must not be NULL was NULL */
    TARNWELL_BAD_SIZE = 2,     /* a struct's size field is not a size this library knows */
    TARNWELL_BAD_ARGUMENT = 3, /* an index past the end, an unknown enum value */
    TARNWELL_NO_SOLUTION = 4,  /* a solver found none; its solution says why */
    TARNWELL_OUT_OF_MEMORY = 5,
    TARNWELL_INTERNAL_ERROR = 6, /* a fault inside the library; nothing was written */
    TARNWELL_STATUS_MAX_ENUM = 0x7fffffff
} tarnwell_status;

/* A short English text for a status, e.g. "a struct's size field is not one this library
 * knows"; "unknown status" for a value not listed above. Never NULL. */
TARNWELL_API const char *tarnwell_status_text(tarnwell_status status);

/* The inputs of one calculation, named as the findings name them. */
typedef enum tarnwell_input {
    TARNWELL_INPUT_NONE = 0, /* a finding about no one input */
    TARNWELL_INPUT_TEMPERATURE,
    TARNWELL_INPUT_BASE_TEMPERATURE,
    TARNWELL_INPUT_BASE_PRESSURE,
    TARNWELL_INPUT_BORE,
    TARNWELL_INPUT_METER,
    TARNWELL_INPUT_GRAVITY,
    TARNWELL_INPUT_LATITUDE,
    TARNWELL_INPUT_ELEVATION,
    TARNWELL_INPUT_PRESSURE,
    TARNWELL_INPUT_DIFFERENTIAL,
    TARNWELL_INPUT_MAX_ENUM = 0x7fffffff
} tarnwell_input;

/* For an input other than NONE: its field name in tarnwell_inputs ("bore"), what it is
 * ("orifice bore") and its unit ("in"; "" for the dimensionless gravity). NULL for NONE and
 * for a value not listed above. The texts are static. */
TARNWELL_API const char *tarnwell_input_name(tarnwell_input input);
TARNWELL_API const char *tarnwell_input_label(tarnwell_input input);
TARNWELL_API const char *tarnwell_input_unit(tarnwell_input input);

/* One reading with its base conditions and site. Units: inches, degF, psi gauge (pressure),
 * psi (differential), psia (base pressure), degrees, feet. */
typedef struct tarnwell_inputs
{
    size_t size;
    double meter, bore, gravity, temperature, pressure, differential;
    double base_temperature, base_pressure, latitude, elevation;
} tarnwell_inputs;

/* Sets size, the six readings to NaN (so one left unset is reported as not finite, never
 * taken as 0) and the base conditions and site to the flow server's fixed ones: 60 degF,
 * 14.73 psia, 42 degrees, 300 ft. NULL is a no-op. */
TARNWELL_API void tarnwell_inputs_init(tarnwell_inputs *inputs);

/* The factors in the order of their bits in tarnwell_factors.not_computed. */
typedef enum tarnwell_factor {
    TARNWELL_FACTOR_FR = 0,
    TARNWELL_FACTOR_Y,
    TARNWELL_FACTOR_Z,
    TARNWELL_FACTOR_FL,
    TARNWELL_FACTOR_FA,
    TARNWELL_FACTOR_FTB,
    TARNWELL_FACTOR_FTF,
    TARNWELL_FACTOR_FPB,
    TARNWELL_FACTOR_FB,
    TARNWELL_FACTOR_FG,
    TARNWELL_FACTOR_ALL,
    TARNWELL_FACTOR_C_PRIME,
    TARNWELL_FACTOR_MAX_ENUM = 0x7fffffff
} tarnwell_factor;

/* Every factor of one calculation, C' and the flow. */
typedef struct tarnwell_factors
{
    size_t size;
    double fr, y, z, fl, fa, ftb, ftf, fpb, fb, fg;
    double all;       /* every factor but fb multiplied */
    double c_prime;   /* all * fb */
    double flow_mcfd; /* NaN where no flow can stand: an error finding, see tarnwell_evaluate */
    /* Bit n-1 set for each numbered step n (1 to 46) that stored nothing: it failed, and its
     * quantity holds what a new engine starts with. */
    uint64_t failed_steps;
    /* Bit TARNWELL_FACTOR_x set for each factor whose own step failed: its value was not
     * computed by this calculation. */
    uint32_t not_computed;
} tarnwell_factors;

/* Sets size and every number to 0. NULL is a no-op. */
TARNWELL_API void tarnwell_factors_init(tarnwell_factors *factors);

typedef enum tarnwell_severity {
    TARNWELL_SEVERITY_ERROR = 0,   /* no flow can stand on these inputs */
    TARNWELL_SEVERITY_WARNING = 1, /* the method is used outside the range it is stated for */
    TARNWELL_SEVERITY_MAX_ENUM = 0x7fffffff
} tarnwell_severity;

/* A list of findings, owned by the caller and freed with tarnwell_findings_free. */
typedef struct tarnwell_findings tarnwell_findings;

/* One finding, as tarnwell_findings_get gives it. */
typedef struct tarnwell_finding
{
    size_t size;
    const char *code; /* stable, e.g. "beta-range"; static text */
    tarnwell_severity severity;
    tarnwell_input input; /* the input it is about, or TARNWELL_INPUT_NONE */
    const char *message;  /* plain text with the numbers in it; lives as long as the list */
} tarnwell_finding;

/* The factors of one reading on a new engine (as a new flow-server object computes them, but
 * with the given base conditions and site), and, when `findings` is not NULL, its range
 * findings in *findings: errors first, then warnings; an empty list when all is within range.
 * flow_mcfd is NaN when any error finding stands (a non-finite or out-of-range input, the bore
 * not below the meter, a failed step) or the flow itself cannot be computed.
 * TARNWELL_NULL_POINTER for a NULL `inputs` or `factors`; TARNWELL_BAD_SIZE for a size of
 * either struct this library does not know; TARNWELL_OUT_OF_MEMORY. *findings is set only on
 * TARNWELL_OK. */
TARNWELL_API tarnwell_status tarnwell_evaluate(const tarnwell_inputs *inputs,
                                               tarnwell_factors *factors,
                                               tarnwell_findings **findings);

/* The findings about the inputs alone, without a calculation (so no "step-failed"), in
 * *findings. Cheap when there are none. Same statuses as tarnwell_evaluate. */
TARNWELL_API tarnwell_status tarnwell_check_inputs(const tarnwell_inputs *inputs,
                                                   tarnwell_findings **findings);

/* The codes of the error findings about the inputs alone, in the order tarnwell_check_inputs
 * gives them, into codes[0 .. capacity): static texts, found without building any message or
 * allocating, for callers that keep only the codes (every rejected row of a batch). Returns how
 * many there are, which may exceed capacity; 0 for a NULL inputs, a size this library does not
 * know, or a NULL codes with capacity > 0. */
TARNWELL_API size_t tarnwell_input_error_codes(const tarnwell_inputs *inputs, const char **codes,
                                               size_t capacity);

/* A finding's code and severity alone (an element of the array tarnwell_input_codes fills, so
 * it has no size field: the array's element type does not grow). */
typedef struct tarnwell_finding_code
{
    const char *code; /* static text, as tarnwell_finding's code */
    tarnwell_severity severity;
} tarnwell_finding_code;

/* Every finding about the inputs alone, errors first and then warnings, in the order
 * tarnwell_check_inputs gives them, as codes and severities into codes[0 .. capacity), found
 * without building any message or allocating (a batch's status column keeps only the codes).
 * Returns how many there are, which may exceed capacity; 0 for a NULL inputs, a size this
 * library does not know, or a NULL codes with capacity > 0. */
TARNWELL_API size_t tarnwell_input_codes(const tarnwell_inputs *inputs,
                                         tarnwell_finding_code *codes, size_t capacity);

/* The number of findings in the list; 0 for NULL. */
TARNWELL_API size_t tarnwell_findings_count(const tarnwell_findings *findings);

/* Finding `index` of the list into *finding (whose size must be set). TARNWELL_NULL_POINTER
 * for a NULL list or finding, TARNWELL_BAD_SIZE, TARNWELL_BAD_ARGUMENT for an index not below
 * the count. */
TARNWELL_API tarnwell_status tarnwell_findings_get(const tarnwell_findings *findings, size_t index,
                                                   tarnwell_finding *finding);

/* Frees the list and its messages; NULL is a no-op. */
TARNWELL_API void tarnwell_findings_free(tarnwell_findings *findings);

/* A solver's answer. */
typedef struct tarnwell_solution
{
    size_t size;
    double value;     /* psi (differential) or inches (bore); NaN when there is none */
    double flow_mcfd; /* the flow at value, on a new engine; NaN when there is none */
    /* The flow jumps across the wanted flow where the flow coefficient table changes rows:
     * value is the bore at that boundary and flow_mcfd its flow (code "row-boundary"). */
    int at_row_boundary;
    /* "" when solved without remark, else static text: "row-boundary" (solved, see above);
     * "flow-not-positive"; an error code of the findings about another input;
     * "flow-above-maximum", "flow-below-minimum" (differential); "flow-above-largest-bore",
     * "flow-below-smallest-bore", "no-crossing" (bore); "step-failed"; "no-convergence". */
    const char *code;
    /* The length of the whole message (why there is no solution, or the remark), which the
     * caller's buffer may have cut short. */
    size_t message_length;
} tarnwell_solution;

/* Sets size, value and flow_mcfd to NaN, code to "". NULL is a no-op. */
TARNWELL_API void tarnwell_solution_init(tarnwell_solution *solution);

/* The differential (psi) at which the flow equals flow_mcfd, every other input given
 * (inputs->differential is ignored); met to a relative 1e-10, and no step fails there.
 * The message goes to message[0 .. capacity), cut short and always NUL-terminated when
 * capacity > 0; message may be NULL when capacity is 0. TARNWELL_OK when solved,
 * TARNWELL_NO_SOLUTION with the reason in code and message (a wanted flow that is not a positive
 * number, or an error in another input, is such a reason); TARNWELL_NULL_POINTER for a NULL
 * inputs or solution, or a NULL message with capacity > 0; TARNWELL_BAD_SIZE;
 * TARNWELL_OUT_OF_MEMORY. */
TARNWELL_API tarnwell_status tarnwell_solve_differential(const tarnwell_inputs *inputs,
                                                         double flow_mcfd,
                                                         tarnwell_solution *solution, char *message,
                                                         size_t capacity);

/* The smallest bore (inches, below the meter) at which the flow equals flow_mcfd at the given
 * differential (inputs->bore is ignored). Otherwise as tarnwell_solve_differential. */
TARNWELL_API tarnwell_status tarnwell_size_bore(const tarnwell_inputs *inputs, double flow_mcfd,
                                                tarnwell_solution *solution, char *message,
                                                size_t capacity);

/* The quantity numbered step `step` (1 to 46) computes, e.g. "beta" for 7; NULL otherwise. */
TARNWELL_API const char *tarnwell_step_name(int step);

typedef enum tarnwell_step_style {
    TARNWELL_STEPS_NUMBERED = 0, /* "7 (beta), 40 (Fr)" */
    TARNWELL_STEPS_NAMES = 1,    /* "beta Fr" */
    TARNWELL_STEPS_MAX_ENUM = 0x7fffffff
} tarnwell_step_style;

/* The steps whose bits are set in `steps` (bit n-1 for step n; bits above 45 are ignored), in
 * order, into buffer[0 .. capacity), cut short and always NUL-terminated when capacity > 0.
 * Returns the length of the whole text, or 0 with nothing written for an unknown style or a
 * NULL buffer with capacity > 0. */
TARNWELL_API size_t tarnwell_describe_steps(uint64_t steps, tarnwell_step_style style, char *buffer,
                                            size_t capacity);

/* One input column of a batch: row i reads the double at data + i * stride (bytes, any sign,
 * any alignment). A stride of 0 gives every row the same value. */
typedef struct tarnwell_column
{
    const char *data;
    ptrdiff_t stride;
} tarnwell_column;

/* The inputs of a batch, one column per field of tarnwell_inputs. */
typedef struct tarnwell_batch
{
    size_t size;
    tarnwell_column meter, bore, gravity, temperature, pressure, differential;
    tarnwell_column base_temperature, base_pressure, latitude, elevation;
} tarnwell_batch;

/* Sets size, the six reading columns to NULL and the four base columns to the flow server's
 * fixed base conditions and site (static values, stride 0). NULL is a no-op. */
TARNWELL_API void tarnwell_batch_init(tarnwell_batch *batch);

/* Row marks written by tarnwell_flow_batch: 0 or 1, so a NumPy bool array can take them. */
enum { TARNWELL_ROW_OK = 0, TARNWELL_ROW_FAILED = 1 };

/* The flow (Mcf/d) of `rows` independent readings, each as tarnwell_evaluate gives its
 * flow_mcfd: NaN where an input has an error or a step fails. Row i's flow goes to the double
 * at flow + i * flow_stride and, when `failed` is not NULL, its mark (TARNWELL_ROW_FAILED for a
 * NaN flow) to the byte at failed + i * failed_stride (strides in bytes). Outputs may overlap
 * inputs only row for row (a ufunc's in-place call). TARNWELL_OK also for rows == 0, which
 * reads nothing; TARNWELL_NULL_POINTER for a NULL batch, or with rows > 0 a NULL column or
 * NULL flow; TARNWELL_BAD_SIZE. Agrees with tarnwell_evaluate to a relative 1e-13. */
TARNWELL_API tarnwell_status tarnwell_flow_batch(const tarnwell_batch *batch, size_t rows,
                                                 char *flow, ptrdiff_t flow_stride, char *failed,
                                                 ptrdiff_t failed_stride);

/* tarnwell_flow_batch with each row's input findings from the same check that marks it, for a
 * caller that reports them (a status column) and would otherwise check every row twice. With
 * counts not NULL, row i's codes go to codes[i * capacity ..] as tarnwell_input_codes gives
 * them (errors first, at most capacity) and how many it has, which may exceed capacity, to
 * counts[i]; with counts NULL, this is tarnwell_flow_batch. Otherwise as tarnwell_flow_batch,
 * and TARNWELL_NULL_POINTER also for rows > 0 with a NULL codes and capacity > 0. */
TARNWELL_API tarnwell_status tarnwell_flow_batch_codes(const tarnwell_batch *batch, size_t rows,
                                                       char *flow, ptrdiff_t flow_stride,
                                                       char *failed, ptrdiff_t failed_stride,
                                                       tarnwell_finding_code *codes,
                                                       size_t capacity, size_t *counts);

/* Inches of water per psi as the flow equation converts the differential (its hw; part of the
 * method's definition, not a unit a reading is typed in). */
TARNWELL_API double tarnwell_inches_water_per_psi(void);

/* Inches of water per psi of the units readings are typed in: "inWC", water at 39.2 degF, as
 * Brisko's differential dial shows it, and "inH2O60", water at 60 degF, AGA-3's reference. */
TARNWELL_API double tarnwell_inwc_per_psi(void);
TARNWELL_API double tarnwell_inh2o60_per_psi(void);

#ifdef __cplusplus
}
#endif

#endif
