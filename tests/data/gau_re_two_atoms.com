%mem=2000MB
%nprocs=4
%chk=run.chk.chk
#P opt freq B3LYP/6-31G(d) pop=full nosymm
scf=(maxcycle=100,xqc)

two atoms

-1 2
C     1.5000   -2.2500   10.0000
Cl   -0.1235    0.0000 1234.5679

tail line 1
tail line 2