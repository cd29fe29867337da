#pragma once

#include <QString>

namespace vespo {

// The fields of the subjects tab as typed, by control name.
struct SubjectForm
{
    QString kind;                  // cmb(1): "PF" or "PNF"
    QString fiscalCode;            // tsog(2)
    QString vatNumber;             // tsog(3)
    QString companyName;           // tsog(4)
    QString firstName;             // tsog(5)
    QString surname;               // tsog(6)
    QString businessBranch;        // tsog(7): code of T_RAMO
    QString businessSector;        // tsog(8)
    QString birthDate;             // tsog(9)
    QString birthMunicipality;     // com(1)
    QString birthState;            // tsog(11)
    QString residenceStreet;       // tsog(12)
    QString residencePostcode;     // tsog(13)
    QString residenceMunicipality; // com(2)
    QString residenceProvince;     // tsog(15)
    QString residenceState;        // tsog(16)
    QString seatStreet;            // tsog(17)
    QString seatPostcode;          // tsog(18)
    QString seatMunicipality;      // com(3)
    QString seatProvince;          // tsog(20)
    QString seatState;             // tsog(21)
    QString branch;                // tsog(22): CAB of the branch

    bool operator==(const SubjectForm&) const = default;
};

} // namespace vespo
